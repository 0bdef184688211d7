/*
 * Implements Connection and Statement over the Firebird client API, both for remote servers and
 * for the embedded engine serving local files. FbConnection keeps its attachment and its single
 * explicit transaction in a Shared block that every FbStatement holds. Each statement registers
 * there, so commit(), rollback() and close() can first let each one read its pending row count and
 * drop any cursor living in the ending transaction. Outside begin(), a statement runs in its own
 * transaction, which is committed when execution ends or, for a select, when its rows run out or
 * it is reset. Values pass between db::Value and the engine's XSQLDA buffers in both directions,
 * and exact decimals are rescaled to and from Money's four decimals.
 */
#include "data/db/fbconnection.h"

#include <ibase.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <set>
#include <string>
#include <type_traits>

#include "data/db/fbenv.h"
#include "platform/paths.h"

namespace db {

class FbStatement;

// Shared by the connection and every statement it prepared, so statements notice a reopened
// attachment or a new transaction through the counters without holding the connection.
struct FbConnection::Shared {
    isc_db_handle db = 0;
    isc_tr_handle tr = 0;      // the explicit transaction, 0 outside begin()
    uint64_t attachment = 0;   // changes with every attach; statements prepare again
    uint64_t transaction = 0;  // changes with every begin()
    // Statements currently alive, each told before the explicit transaction or the attachment
    // ends.
    std::set<FbStatement*> statements;
};

namespace {

constexpr unsigned short kDialect = 3;

// Status vectors ------------------------------------------------------------

struct Status {
    ISC_STATUS_ARRAY v{};
    // Failure is an isc_arg_gds entry followed by a non-zero code; any other start of the vector
    // counts as success.
    bool failed() const { return v[0] == 1 && v[1] != 0; }
};

// fb_interpret() advances pv through the vector and returns each message's length, so every
// message becomes one line until it returns 0.
QString interpret(const ISC_STATUS* status) {
    QStringList lines;
    const ISC_STATUS* pv = status;
    char buffer[1024];
    while (fb_interpret(buffer, sizeof buffer, &pv) > 0) lines << QString::fromUtf8(buffer);
    return lines.join(u'\n');
}

[[noreturn]] void raise(const ISC_STATUS* status) {
    // Only a vector that starts with a gds entry yields an engine code; any other yields 0, which
    // neither isLockConflict() nor isKeyViolation() matches.
    const long gds = status[0] == isc_arg_gds ? long(status[1]) : 0;
    throw Error(interpret(status), long(isc_sqlcode(status)), gds);
}

[[noreturn]] void raise(const Status& s) {
    raise(s.v);
}

void check(const Status& s) {
    if (s.failed()) raise(s);
}

// Parameter buffers (DPB) ----------------------------------------------------

class ParamBuffer {
public:
    // The buffer starts with its version byte, and every item after it is a tag, one length byte
    // and the value.
    ParamBuffer() { bytes_.append(char(isc_dpb_version1)); }
    void add(char tag, const QByteArray& value) {
        // The length must fit in its single byte, hence the limit of 255.
        if (value.size() > 255) throw Error(QStringLiteral("Connection parameter too long"));
        bytes_.append(tag);
        bytes_.append(char(value.size()));
        bytes_.append(value);
    }
    void addInt(char tag, uint32_t value) {
        bytes_.append(tag);
        bytes_.append(char(4));
        // Four bytes, lowest first, so 8192 is stored as 00 20 00 00.
        for (int i = 0; i < 4; ++i) bytes_.append(char((value >> (8 * i)) & 0xff));
    }
    const char* data() const { return bytes_.constData(); }
    short size() const { return short(bytes_.size()); }

private:
    QByteArray bytes_;
};

// The embedded engine alone serves local files: an error then names the file
// instead of a failed network request to a server on localhost.
const QByteArray kEmbeddedOnly = "Providers = Engine12";

ParamBuffer attachParams(const FbConnection::Location& where, const QString& user, const QString& password,
                         int connectTimeout = 0) {
    ParamBuffer dpb;
    // A local file goes through the embedded engine under a fixed user name; only a remote server
    // gets the configured user.
    dpb.add(isc_dpb_user_name, where.remote ? user.toUtf8() : QByteArray("SYSDBA"));
    dpb.add(isc_dpb_password, password.toUtf8());
    dpb.add(isc_dpb_lc_ctype, "UTF8");
    dpb.addInt(isc_dpb_sql_dialect, kDialect);
    if (!where.remote) dpb.add(isc_dpb_config, kEmbeddedOnly);
    // Without it a server that accepts and never answers holds the attach
    // for the client's default of three minutes.
    if (where.remote && connectTimeout > 0) dpb.addInt(isc_dpb_connect_timeout, uint32_t(connectTimeout));
    return dpb;
}

void startTransaction(isc_db_handle* db, isc_tr_handle* tr, bool readOnly = false,
                      const TransactionOptions& options = {}) {
    // Read-only read-committed transactions cost next to nothing to start
    // and end (no commit to write).
    std::string tpb{char(isc_tpb_version3), char(readOnly ? isc_tpb_read : isc_tpb_write)};
    if (options.snapshot) {
        // Snapshot (concurrency) reads the database as it was at the start. Read-committed with
        // record versions reads the latest committed version of a row instead of waiting on an
        // uncommitted change.
        tpb += char(isc_tpb_concurrency);
    } else {
        tpb += char(isc_tpb_read_committed);
        tpb += char(isc_tpb_rec_version);
    }
    if (options.lockTimeoutSeconds > 0) {
        // The lock-timeout item is followed by a length of 1 and one byte of seconds, so a wait
        // longer than 127 seconds is shortened to 127.
        tpb += char(isc_tpb_wait);
        tpb += char(isc_tpb_lock_timeout);
        tpb += char(1);
        tpb += char(std::min(options.lockTimeoutSeconds, 127));
    } else {
        // With no timeout, a write that meets a row held by another transaction fails at once as a
        // lock conflict.
        tpb += char(isc_tpb_nowait);
    }
    Status st;
    isc_start_transaction(st.v, tr, 1, db, short(tpb.size()), tpb.data());
    check(st);
}

// Rolls back after another failure, which is the one the caller reports; a
// rollback that fails too goes to the log.
void rollbackQuietly(isc_tr_handle* tr) {
    // A zero handle means there is nothing to roll back, so callers may pass a transaction that
    // was never started. The handle is zeroed afterwards even when the rollback failed, so nothing
    // uses it again.
    if (!*tr) return;
    Status st;
    isc_rollback_transaction(st.v, tr);
    if (st.failed()) qWarning("rollback failed: %s", qPrintable(interpret(st.v)));
    *tr = 0;
}

// Numbers ----------------------------------------------------------------------

int64_t pow10(int n) {
    int64_t r = 1;
    while (n-- > 0) r *= 10;
    return r;
}

// `value` with `from` decimals rescaled to `to` decimals; fewer decimals round
// half to even. False on overflow.
bool rescale(int64_t value, int from, int to, int64_t& out) {
    // Adding decimals multiplies and can only fail by overflow: 12 with 2 decimals rescaled to 4
    // gives 1200.
    if (to >= from) return !__builtin_mul_overflow(value, pow10(to - from), &out);
    // Dropping decimals divides, truncating toward zero, then moves one step away from zero when
    // the remainder is over half, or exactly half with an odd quotient. 12345 from 4 to 2 decimals
    // gives q 123 and twice 90, below 100, so 123. 12350 gives twice 100 with an odd 123, so 124.
    // -12350 gives -124.
    const int64_t d = pow10(from - to);
    int64_t q = value / d;
    const int64_t r = value % d;
    const int64_t twice = (r < 0 ? -r : r) * 2;
    if (twice > d || (twice == d && (q & 1))) q += value < 0 ? -1 : 1;
    out = q;
    return true;
}

// Exact decimal text ("-12.345", " 7 ", "+0.5") as an integer with `decimals`
// decimals, extra decimals rounded half to even.
std::optional<int64_t> parseDecimal(const QString& text, int decimals) {
    // Blanks around the number are allowed, none inside it.
    const QString t = text.trimmed();
    int i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == u'-' || t[i] == u'+')) negative = t[i++] == u'-';
    // Kept unsigned in 128 bits, so a magnitude reaching 2^64 is caught before it can wrap.
    unsigned __int128 magnitude = 0;
    const unsigned __int128 limit = (unsigned __int128)(1) << 64;
    // digits counts every digit seen. fraction is -1 before the point and afterwards the number of
    // decimals kept. roundDigit is the first decimal dropped, and stickyTail records any non-zero
    // decimal after it.
    int digits = 0, fraction = -1, roundDigit = -1;
    bool stickyTail = false;
    for (; i < t.size(); ++i) {
        const QChar c = t[i];
        // Only the first point starts the fraction; a second one falls through to the digit test
        // and fails it.
        if (c == u'.' && fraction < 0) {
            fraction = 0;
            continue;
        }
        // isDigit() also accepts digits of other scripts, all of which lie above '9', so only
        // ASCII digits pass.
        if (!c.isDigit() || c.unicode() > '9') return std::nullopt;
        const int d = c.unicode() - '0';
        ++digits;
        // Decimals beyond the requested ones are not added to the magnitude; they only decide the
        // rounding.
        if (fraction >= 0 && fraction >= decimals) {
            if (roundDigit < 0)
                roundDigit = d;
            else if (d)
                stickyTail = true;
            continue;
        }
        if (fraction >= 0) ++fraction;
        magnitude = magnitude * 10 + d;
        if (magnitude >= limit) return std::nullopt;
    }
    // Empty text, a lone sign or a lone point has no digits and is refused.
    if (digits == 0) return std::nullopt;
    // Missing decimals are filled with zeros: "7" with 2 decimals becomes 700.
    for (int f = fraction < 0 ? 0 : fraction; f < decimals; ++f) {
        magnitude *= 10;
        if (magnitude >= limit) return std::nullopt;
    }
    // Half to even on the kept digits: "12.345" at 2 decimals keeps 1234 and drops a bare 5, so it
    // stays at the even 1234. "12.355" gives an odd 1235, which becomes 1236. "12.3451" rounds up
    // because of the sticky tail.
    if (roundDigit > 5 || (roundDigit == 5 && (stickyTail || (magnitude & 1)))) ++magnitude;
    const unsigned __int128 maxPositive = (unsigned __int128)(INT64_MAX);
    // The negative side reaches one further than the positive, so INT64_MIN is accepted while
    // INT64_MAX + 1 is refused.
    if (magnitude > maxPositive + (negative ? 1 : 0)) return std::nullopt;
    // Negating in 128 bits before narrowing avoids the overflow that a 64-bit negation of 2^63
    // would hit.
    return negative ? int64_t(-(__int128)magnitude) : int64_t(magnitude);
}

// Dates: ISC_DATE counts days from 17 November 1858, ISC_TIME 1/10,000 s.
constexpr qint64 kIscDateZero = 2400001;  // Julian day of 1858-11-17

ISC_DATE toIscDate(const QDate& d) {
    return ISC_DATE(d.toJulianDay() - kIscDateZero);
}
ISC_TIME toIscTime(const QTime& t) {
    // Milliseconds times 10 gives the engine's units: 12:00 is 43,200,000 ms, which is 432,000,000
    // units.
    return ISC_TIME(t.msecsSinceStartOfDay()) * 10;
}
QDate fromIscDate(ISC_DATE d) {
    return QDate::fromJulianDay(qint64(d) + kIscDateZero);
}
QTime fromIscTime(ISC_TIME t) {
    // Dividing by 10 drops any tenth of a millisecond the engine stored.
    return QTime::fromMSecsSinceStartOfDay(int(t / 10));
}

// Text for a parameter that takes text.
QByteArray textOf(const Value& v) {
    // Used for text, blob and untyped parameters. Numbers, dates and times get fixed,
    // locale-independent forms, so the engine can convert the text back.
    switch (v.type()) {
        case Type::Int:
            return QByteArray::number(qlonglong(v.toInt()));
        case Type::Money:
            return v.toMoney().toExactString().toUtf8();
        case Type::Double:
            // The shortest text that reads back as the same double.
            return QByteArray::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
        case Type::Date:
            return v.toDate().toString(Qt::ISODate).toUtf8();
        case Type::Time:
            return v.toTime().toString(QStringLiteral("HH:mm:ss.zzz")).toUtf8();
        case Type::Timestamp:
            return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).toUtf8();
        case Type::Blob:
            return v.toBlob();
        case Type::Text:
        case Type::Null:
            break;
    }
    return v.toString().toUtf8();
}

const char* typeName(Type t) {
    switch (t) {
        case Type::Null:
            return "null";
        case Type::Int:
            return "integer";
        case Type::Money:
            return "money";
        case Type::Double:
            return "floating point";
        case Type::Text:
            return "text";
        case Type::Date:
            return "date";
        case Type::Time:
            return "time";
        case Type::Timestamp:
            return "timestamp";
        case Type::Blob:
            return "blob";
    }
    return "?";
}

// Only the low byte of the subtype is compared; a value of 1 there is what this file treats as raw
// bytes rather than text.
bool isOctets(short subtype) {
    return (subtype & 0xff) == 1;
}

// XSQLDA ------------------------------------------------------------------------

class Sqlda {
public:
    // An XSQLDA is one C block with room for n variables; the constructor reserves room for one,
    // so get() is never null.
    Sqlda() { allocate(1); }
    ~Sqlda() { std::free(da_); }
    Sqlda(const Sqlda&) = delete;
    Sqlda& operator=(const Sqlda&) = delete;
    // The old block is freed, so pointers into earlier variables are invalid and callers must
    // describe again after growing it.
    void allocate(int n) {
        std::free(da_);
        // Asking for 0 still gives room for one variable.
        n = std::max(n, 1);
        da_ = static_cast<XSQLDA*>(std::calloc(1, XSQLDA_LENGTH(n)));
        if (!da_) throw std::bad_alloc();
        da_->version = SQLDA_VERSION1;
        da_->sqln = short(n);
    }
    XSQLDA* operator->() const { return da_; }
    XSQLDA* get() const { return da_; }
    XSQLVAR& var(int i) const { return da_->sqlvar[i]; }
    int count() const { return da_->sqld; }

private:
    XSQLDA* da_ = nullptr;
};

struct ParamType {
    short type = SQL_NULL;  // without the null flag
    short scale = 0;
    short subtype = 0;
    short length = 0;
};

QByteArray readBlob(isc_db_handle* db, isc_tr_handle* tr, ISC_QUAD id) {
    Status st;
    isc_blob_handle blob = 0;
    isc_open_blob2(st.v, db, tr, &blob, &id, 0, nullptr);
    check(st);
    QByteArray out;
    char buffer[32768];
    for (;;) {
        unsigned short got = 0;
        const ISC_STATUS r = isc_get_segment(st.v, &blob, &got, sizeof buffer, buffer);
        // isc_segment means the buffer filled before the segment ended; those bytes are kept and
        // reading continues with the rest.
        if (r == 0 || r == isc_segment) {
            out.append(buffer, got);
            continue;
        }
        if (r == isc_segstr_eof) break;
        // Any other result closes the blob, ignoring that call's status, and reports the read
        // failure.
        Status ignored;
        isc_close_blob(ignored.v, &blob);
        raise(st);
    }
    isc_close_blob(st.v, &blob);
    check(st);
    return out;
}

ISC_QUAD writeBlob(isc_db_handle* db, isc_tr_handle* tr, const QByteArray& data) {
    Status st;
    isc_blob_handle blob = 0;
    ISC_QUAD id{};
    isc_create_blob2(st.v, db, tr, &blob, &id, 0, nullptr);
    check(st);
    constexpr qsizetype kSegment = 32768;
    // Pieces of 32768 bytes fit the unsigned short length of a segment: 70,000 bytes go in as
    // 32768, 32768 and 2464.
    for (qsizetype pos = 0; pos < data.size(); pos += kSegment) {
        const qsizetype n = std::min(kSegment, data.size() - pos);
        isc_put_segment(st.v, &blob, (unsigned short)(n), data.constData() + pos);
        if (st.failed()) {
            Status ignored;
            // Cancelling discards the half-written blob instead of closing it.
            isc_cancel_blob(ignored.v, &blob);
            raise(st);
        }
    }
    isc_close_blob(st.v, &blob);
    check(st);
    return id;
}

// Items of an info answer: tag, 2-byte length, value.
int64_t infoInteger(const char* p, int length) {
    // Info values are stored lowest byte first, in widths up to 8 bytes, and
    // isc_portable_integer() reads them whatever the machine's byte order.
    return int64_t(isc_portable_integer((const ISC_UCHAR*)p, short(length)));
}

}  // namespace

// Statement ------------------------------------------------------------------------

class FbStatement : public Statement {
public:
    FbStatement(std::shared_ptr<FbConnection::Shared> shared, const QString& sql)
        : shared_(std::move(shared)), sql_(sql.toUtf8()) {
        // Preparing at once makes errors in the SQL surface from prepare(). Registration follows
        // only after success, so a failed constructor leaves nothing in the set.
        prepareNow();
        shared_->statements.insert(this);
    }

    ~FbStatement() override {
        // reset() can throw when committing the statement's own transaction fails; the error is
        // logged, and release() and the unregistering below still run.
        try {
            reset();
        } catch (const std::exception& e) {
            // A destructor cannot pass it on; the statement is freed below.
            qWarning("closing a statement failed: %s", e.what());
        }
        release();
        shared_->statements.erase(this);
    }

    int paramCount() const override { return int(params_.size()); }

    // The value is only stored here; fillParams() converts it at execute() to the type the
    // statement described for this parameter.
    void bind(int index, const Value& v) override {
        if (index < 0 || index >= int(bound_.size()))
            throw Error(QStringLiteral("Parameter %1 out of range (the statement has %2)")
                            .arg(index + 1)
                            .arg(bound_.size()));
        bound_[index] = v;
    }

    void execute() override {
        if (!shared_->db) throw Error(QStringLiteral("The database connection is closed"));
        // Reset first: a previous cursor is closed and a previous own transaction committed before
        // the next run starts.
        reset();
        // The handle is 0 after release() and stale after the connection reopened; either way the
        // statement prepares again, and describeParams() keeps the bound values.
        if (handle_ == 0 || prepared_ != shared_->attachment) prepareNow();
        for (size_t i = 0; i < bound_.size(); ++i)
            if (!bound_[i]) throw Error(QStringLiteral("Parameter %1 has no value").arg(i + 1));

        // Outside begin(), the statement starts its own transaction, read-only for a select or
        // after setReadOnly(true).
        const bool own = shared_->tr == 0;
        if (own) startTransaction(&shared_->db, &ownTr_, readOnly_ || type_ == isc_info_sql_stmt_select);
        isc_tr_handle* tr = own ? &ownTr_ : &shared_->tr;
        Status st;
        try {
            fillParams(tr);
            rowsAffected_ = 0;
            countPending_ = false;
            // A select leaves its cursor open, and outside begin() its own transaction too;
            // fetch() commits that transaction when the rows run out.
            if (type_ == isc_info_sql_stmt_select || type_ == isc_info_sql_stmt_select_for_upd) {
                isc_dsql_execute(st.v, tr, &handle_, kDialect, inDa_.get());
                check(st);
                cursorOpen_ = true;
                // 0 marks a cursor in the statement's own transaction; begin() numbers
                // transactions from 1, so an explicit one is never 0.
                cursorTransaction_ = own ? 0 : shared_->transaction;
                return;
            }
            // A procedure with outputs returns its single row from the call itself, and
            // rowPending_ hands that row to the first fetch() without asking the engine.
            if (type_ == isc_info_sql_stmt_exec_procedure && outDa_.count() > 0) {
                isc_dsql_execute2(st.v, tr, &handle_, kDialect, inDa_.get(), outDa_.get());
                check(st);
                readRow(tr);
                rowPending_ = true;
            } else {
                isc_dsql_execute(st.v, tr, &handle_, kDialect, inDa_.get());
                check(st);
            }
            // Inside an explicit transaction the count is asked for only when
            // someone wants it: on a server, asking costs a round trip, and a
            // run of inserts never looks at it.
            if (own)
                rowsAffected_ = recordCount();
            else
                countPending_ = true;
            // Commits the own transaction of a non-select; inside begin() there is none, and the
            // explicit transaction stays open.
            endOwnTransaction(true);
        } catch (const std::exception&) {
            // On failure the cursor is forgotten and only the own transaction is rolled back; an
            // explicit transaction is left to the caller.
            cursorOpen_ = false;
            rollbackQuietly(&ownTr_);
            throw;
        }
    }

    bool fetch() override {
        if (rowPending_) {
            rowPending_ = false;
            return true;
        }
        row_.clear();
        // Once commit, rollback or close has closed the cursor, fetching throws instead of
        // returning false, so a partly read result is not mistaken for a complete one.
        if (cursorLost_)
            throw Error(QStringLiteral("The transaction of this result ended before all rows were read"));
        if (!cursorOpen_) return false;
        // Blobs in the row are read in the same transaction that opened the cursor.
        isc_tr_handle* tr = cursorTransaction_ ? &shared_->tr : &ownTr_;
        Status st;
        const ISC_STATUS r = isc_dsql_fetch(st.v, &handle_, kDialect, outDa_.get());
        try {
            // A fetch result of 100 ends the walk: the cursor is closed and the own transaction
            // committed, so a fully read select leaves no transaction open.
            if (r == 100) {
                closeCursor();
                endOwnTransaction(true);
                return false;
            }
            check(st);
            readRow(tr);
            return true;
        } catch (const std::exception&) {
            closeCursor();
            rollbackQuietly(&ownTr_);
            throw;
        }
    }

    int columnCount() const override { return int(columns_.size()); }
    const ColumnInfo& column(int index) const override { return columns_.at(size_t(index)); }

    Value value(int index) const override {
        if (index < 0 || index >= int(columns_.size()))
            throw Error(QStringLiteral("Column %1 out of range").arg(index + 1));
        // Before the first fetch and after the last, row_ is empty and every column reads as null.
        return size_t(index) < row_.size() ? row_[size_t(index)] : Value();
    }

    int64_t rowsAffected() const override {
        // For an execution inside begin(), the count is asked for on the first call, which costs a
        // round trip, and then kept until the next execute().
        if (countPending_) {
            auto* self = const_cast<FbStatement*>(this);
            self->countPending_ = false;
            self->rowsAffected_ = self->recordCount();
        }
        return rowsAffected_;
    }
    void setReadOnly(bool r) override { readOnly_ = r; }

    // Besides closing the cursor and committing the own transaction, it forgets a pending
    // procedure row and a lost cursor, so the statement can run again.
    void reset() override {
        rowPending_ = false;
        cursorLost_ = false;
        row_.clear();
        closeCursor();
        endOwnTransaction(true);
    }

    // The explicit transaction is about to end: its cursor goes with it.
    void transactionEnding() {
        // The count of the last execution is read while its transaction lives.
        if (countPending_) {
            try {
                rowsAffected();
            } catch (const std::exception& e) {
                qWarning("reading the rows a statement changed failed: %s", e.what());
                countPending_ = false;
                rowsAffected_ = 0;
            }
        }
        // Only a cursor of the explicit transaction is lost; one running in the statement's own
        // transaction outlives it.
        if (cursorOpen_ && cursorTransaction_ != 0) {
            closeCursor();
            cursorLost_ = true;
        }
    }

    // The attachment is about to end: free everything held on it.
    void release() noexcept {
        countPending_ = false;
        // A cursor still open at this point can never be read further, so fetch() will report it
        // as lost.
        if (cursorOpen_) cursorLost_ = true;
        closeCursor();
        // The own transaction is committed, or rolled back if the commit fails, without throwing,
        // since the function is noexcept.
        if (ownTr_) {
            Status st;
            isc_commit_transaction(st.v, &ownTr_);
            if (st.failed()) rollbackQuietly(&ownTr_);
            ownTr_ = 0;
        }
        // A handle from an earlier attachment is not freed, because that attachment is gone;
        // either way it is forgotten, and execute() prepares again.
        if (handle_ && shared_->db && prepared_ == shared_->attachment) {
            Status st;
            isc_dsql_free_statement(st.v, &handle_, DSQL_drop);
        }
        handle_ = 0;
    }

private:
    void prepareNow() {
        auto& sh = *shared_;
        if (!sh.db) throw Error(QStringLiteral("The database connection is closed"));
        // Any earlier handle is forgotten, not freed; release() is the place that frees handles.
        handle_ = 0;
        countPending_ = false;
        Status st;
        isc_dsql_allocate_statement(st.v, &sh.db, &handle_);
        check(st);

        isc_tr_handle temporary = 0;
        isc_tr_handle* tr = &sh.tr;
        try {
            if (!sh.tr) {
                // Read-only: preparing reads the metadata only, and a
                // read-write transaction would have the engine write its
                // header page to disk (forced writes) for every prepare.
                startTransaction(&sh.db, &temporary, true);
                tr = &temporary;
            }
            // Room for 20 columns first; a statement with more reports its real count in sqld and
            // is described again into a larger block.
            outDa_.allocate(20);
            isc_dsql_prepare(st.v, tr, &handle_, 0, sql_.constData(), kDialect, outDa_.get());
            check(st);
            // The temporary transaction ends right after the prepare; executions later run in
            // their own or the explicit transaction.
            if (temporary) {
                isc_commit_transaction(st.v, &temporary);
                check(st);
            }
            if (outDa_->sqld > outDa_->sqln) {
                outDa_.allocate(outDa_->sqld);
                isc_dsql_describe(st.v, &handle_, kDialect, outDa_.get());
                check(st);
            }
            // Parameters are described the same way, growing past 20 when the statement needs
            // more.
            inDa_.allocate(20);
            isc_dsql_describe_bind(st.v, &handle_, kDialect, inDa_.get());
            check(st);
            if (inDa_->sqld > inDa_->sqln) {
                inDa_.allocate(inDa_->sqld);
                isc_dsql_describe_bind(st.v, &handle_, kDialect, inDa_.get());
                check(st);
            }
            type_ = statementType();
        } catch (const std::exception&) {
            // On failure the temporary transaction is rolled back and the handle dropped, so a
            // failed prepare holds nothing.
            rollbackQuietly(&temporary);
            Status ignored;
            isc_dsql_free_statement(ignored.v, &handle_, DSQL_drop);
            handle_ = 0;
            throw;
        }
        // SQL that starts or ends transactions is refused, since it would bypass the handle and
        // counters that begin(), commit() and rollback() keep.
        if (type_ == isc_info_sql_stmt_start_trans || type_ == isc_info_sql_stmt_commit ||
            type_ == isc_info_sql_stmt_rollback) {
            Status ignored;
            isc_dsql_free_statement(ignored.v, &handle_, DSQL_drop);
            handle_ = 0;
            throw Error(
                QStringLiteral("Transactions are run by the connection's begin(), commit() and rollback()"));
        }
        // Recorded only after success; when this no longer matches the attachment counter,
        // execute() prepares again.
        prepared_ = sh.attachment;
        describeColumns();
        describeParams();
    }

    // The answer is tag, 2-byte length and value; a different leading tag gives type 0, which
    // matches none of the types execute() checks.
    int statementType() {
        const char item = isc_info_sql_stmt_type;
        char buffer[16] = {};
        Status st;
        isc_dsql_sql_info(st.v, &handle_, 1, &item, sizeof buffer, buffer);
        check(st);
        if (buffer[0] != isc_info_sql_stmt_type) return 0;
        const int length = int(infoInteger(buffer + 1, 2));
        return int(infoInteger(buffer + 3, length));
    }

    // The answer nests: the records tag and its 2-byte length, then sub-items of tag, 2-byte
    // length and count, up to isc_info_end. Inserts, updates and deletes are added up; selected
    // rows are not. The walk stops if a length would run past the buffer.
    int64_t recordCount() {
        const char item = isc_info_sql_records;
        char buffer[128] = {};
        Status st;
        isc_dsql_sql_info(st.v, &handle_, 1, &item, sizeof buffer, buffer);
        check(st);
        if (buffer[0] != isc_info_sql_records) return 0;
        const char* p = buffer + 3;
        const char* end = buffer + sizeof buffer;
        int64_t total = 0;
        while (p + 3 <= end && *p != isc_info_end) {
            const char code = *p;
            const int length = int(infoInteger(p + 1, 2));
            if (p + 3 + length > end) break;
            const int64_t n = infoInteger(p + 3, length);
            if (code == isc_info_req_insert_count || code == isc_info_req_update_count ||
                code == isc_info_req_delete_count)
                total += n;
            p += 3 + length;
        }
        return total;
    }

    void describeColumns() {
        const int n = outDa_.count();
        columns_.assign(size_t(n), ColumnInfo());
        outBuffers_.assign(size_t(n), {});
        outNull_.assign(size_t(n), 0);
        for (int i = 0; i < n; ++i) {
            XSQLVAR& v = outDa_.var(i);
            ColumnInfo& c = columns_[size_t(i)];
            // The alias wins over the source name, so a column selected as "A AS B" is named B.
            c.name = v.aliasname_length ? QString::fromUtf8(v.aliasname, v.aliasname_length)
                                        : QString::fromUtf8(v.sqlname, v.sqlname_length);
            // The low bit of sqltype marks a column that may be null.
            c.nullable = v.sqltype & 1;
            const short type = v.sqltype & ~1;
            switch (type) {
                case SQL_SHORT:
                case SQL_LONG:
                case SQL_INT64:
                    // A negative scale makes the column Money and its scale positive, so a scale
                    // of -2 gives Money with scale 2; unscaled integers get scale 0.
                    c.type = v.sqlscale < 0 ? Type::Money : Type::Int;
                    c.scale = -v.sqlscale;
                    break;
                case SQL_BOOLEAN:
                    c.type = Type::Int;
                    break;
                case SQL_FLOAT:
                case SQL_DOUBLE:
                case SQL_D_FLOAT:
                    c.type = Type::Double;
                    break;
                case SQL_TEXT:
                case SQL_VARYING: {
                    c.type = isOctets(v.sqlsubtype) ? Type::Blob : Type::Text;
                    const int charset = v.sqlsubtype & 0xff;
                    // The described length counts bytes; for character set ids 4 and 3 it is
                    // divided by 4 and 3 to get characters, so 40 bytes in set 4 gives 10.
                    c.length = charset == 4 ? v.sqllen / 4 : charset == 3 ? v.sqllen / 3 : v.sqllen;
                    break;
                }
                case SQL_TYPE_DATE:
                    c.type = Type::Date;
                    break;
                case SQL_TYPE_TIME:
                    c.type = Type::Time;
                    break;
                case SQL_TIMESTAMP:
                    c.type = Type::Timestamp;
                    break;
                case SQL_BLOB:
                    // A blob of subtype 1 is read as text, any other as bytes; readColumn()
                    // follows the same rule.
                    c.type = v.sqlsubtype == 1 ? Type::Text : Type::Blob;
                    break;
                default:
                    c.type = Type::Null;
                    break;
            }
            // A VARYING value arrives after a 2-byte length, so its buffer gets 2 extra bytes;
            // every other buffer holds at least 8 bytes, the widest fixed type read here.
            const int size = type == SQL_VARYING ? v.sqllen + 2 : std::max<int>(v.sqllen, 8);
            outBuffers_[size_t(i)].assign(size_t(size), 0);
            // The engine writes straight into these vectors, so they must not be resized until the
            // next describe.
            v.sqldata = outBuffers_[size_t(i)].data();
            v.sqlind = &outNull_[size_t(i)];
            // Setting the null bit on every column makes the engine always fill outNull_, even for
            // columns declared NOT NULL.
            v.sqltype = short(v.sqltype | 1);
        }
    }

    void describeParams() {
        const int n = inDa_.count();
        params_.assign(size_t(n), ParamType());
        inBuffers_.assign(size_t(n), {});
        inNull_.assign(size_t(n), 0);
        // resize() rather than assign() keeps values already bound when the statement prepares
        // again with the same parameters.
        bound_.resize(size_t(n));
        for (int i = 0; i < n; ++i) {
            const XSQLVAR& v = inDa_.var(i);
            // Kept without the null bit, because fillParams() rewrites each XSQLVAR on every
            // execution and needs the described type again.
            params_[size_t(i)] = ParamType{short(v.sqltype & ~1), v.sqlscale, v.sqlsubtype, v.sqllen};
        }
    }

    void readRow(isc_tr_handle* tr) {
        row_.clear();
        row_.reserve(columns_.size());
        for (int i = 0; i < int(columns_.size()); ++i) row_.push_back(readColumn(i, tr));
    }

    Value readColumn(int i, isc_tr_handle* tr) {
        const XSQLVAR& v = outDa_.var(i);
        // A negative indicator means null, whatever the buffer holds.
        if (outNull_[size_t(i)] < 0) return Value();
        const char* data = v.sqldata;
        const short type = v.sqltype & ~1;
        // Scale 0 gives Int. Scaled values become Money with 4 decimals: raw 1234 at scale -2 is
        // rescaled to 123400, which is 12.34. More than 4 decimals round half to even, and
        // overflow throws.
        auto exact = [&](int64_t raw) -> Value {
            if (v.sqlscale == 0) return Value(raw);
            int64_t scaled = 0;
            if (!rescale(raw, -v.sqlscale, 4, scaled))
                throw Error(
                    QStringLiteral("The value of %1 is too large for money").arg(columns_[size_t(i)].name));
            return Value(Money::fromRaw(scaled));
        };
        switch (type) {
            case SQL_SHORT: {
                int16_t x;
                std::memcpy(&x, data, sizeof x);
                return exact(x);
            }
            case SQL_LONG: {
                int32_t x;
                std::memcpy(&x, data, sizeof x);
                return exact(x);
            }
            case SQL_INT64: {
                int64_t x;
                std::memcpy(&x, data, sizeof x);
                return exact(x);
            }
            case SQL_BOOLEAN:
                return Value(int64_t(*reinterpret_cast<const unsigned char*>(data) ? 1 : 0));
            case SQL_FLOAT: {
                float x;
                std::memcpy(&x, data, sizeof x);
                return Value(double(x));
            }
            case SQL_DOUBLE:
            case SQL_D_FLOAT: {
                double x;
                std::memcpy(&x, data, sizeof x);
                return Value(x);
            }
            case SQL_TEXT: {
                if (isOctets(v.sqlsubtype)) return Value(QByteArray(data, v.sqllen));
                // CHAR arrives padded with blanks to its full length; the blanks are trimmed from
                // text but not from OCTETS bytes.
                int n = v.sqllen;
                while (n > 0 && data[n - 1] == ' ') --n;
                return Value(QString::fromUtf8(data, n));
            }
            case SQL_VARYING: {
                uint16_t n;
                // A VARYING buffer starts with the 2-byte length of the data that follows it.
                std::memcpy(&n, data, sizeof n);
                if (isOctets(v.sqlsubtype)) return Value(QByteArray(data + 2, n));
                return Value(QString::fromUtf8(data + 2, n));
            }
            case SQL_TYPE_DATE: {
                ISC_DATE d;
                std::memcpy(&d, data, sizeof d);
                return Value(fromIscDate(d));
            }
            case SQL_TYPE_TIME: {
                ISC_TIME t;
                std::memcpy(&t, data, sizeof t);
                return Value(fromIscTime(t));
            }
            case SQL_TIMESTAMP: {
                ISC_TIMESTAMP ts;
                std::memcpy(&ts, data, sizeof ts);
                return Value(QDateTime(fromIscDate(ts.timestamp_date), fromIscTime(ts.timestamp_time)));
            }
            case SQL_BLOB: {
                ISC_QUAD id;
                std::memcpy(&id, data, sizeof id);
                // The blob is opened in the transaction that produced the row, while that
                // transaction is still alive.
                const QByteArray bytes = readBlob(&shared_->db, tr, id);
                if (v.sqlsubtype == 1) return Value(QString::fromUtf8(bytes));
                return Value(bytes);
            }
            default:
                return Value();
        }
    }

    // Parameters ---------------------------------------------------------------

    [[noreturn]] void cannotBind(int i, const Value& v, const char* target) const {
        throw Error(QStringLiteral("Parameter %1: cannot use %2 \"%3\" as %4")
                        .arg(i + 1)
                        .arg(QLatin1String(typeName(v.type())), v.toString(), QLatin1String(target)));
    }

    // Copies the value into the parameter's own buffer, which lives until the next execution, and
    // retypes the XSQLVAR to what is actually sent; the engine converts it to the parameter's
    // type.
    template <class T>
    void put(int i, short sqltype, short scale, short subtype, const T& x) {
        std::vector<char>& buffer = inBuffers_[size_t(i)];
        buffer.assign(sizeof x, 0);
        std::memcpy(buffer.data(), &x, sizeof x);
        XSQLVAR& var = inDa_.var(i);
        // The null bit makes the engine read sqlind, which fillParams() has already set to 0.
        var.sqltype = short(sqltype | 1);
        var.sqlscale = scale;
        var.sqlsubtype = subtype;
        var.sqllen = short(sizeof x);
        var.sqldata = buffer.data();
    }

    void putText(int i, const QByteArray& bytes, short charset) {
        // sqllen is a short, so longer text is refused here rather than wrapped by the cast below.
        if (bytes.size() > 32765) throw Error(QStringLiteral("Parameter %1: text too long").arg(i + 1));
        std::vector<char>& buffer = inBuffers_[size_t(i)];
        buffer.assign(bytes.begin(), bytes.end());
        // A terminating zero follows the bytes but is not counted in sqllen.
        buffer.push_back(0);
        XSQLVAR& var = inDa_.var(i);
        var.sqltype = SQL_TEXT | 1;
        var.sqlscale = 0;
        var.sqlsubtype = charset;
        var.sqllen = short(bytes.size());
        var.sqldata = buffer.data();
    }

    void fillParams(isc_tr_handle* tr) {
        for (int i = 0; i < int(params_.size()); ++i) {
            XSQLVAR& var = inDa_.var(i);
            // Pointed at inNull_ on every execution, because put() and putText() leave sqlind
            // alone.
            var.sqlind = &inNull_[size_t(i)];
            const Value& v = *bound_[size_t(i)];
            if (v.isNull()) {
                inNull_[size_t(i)] = -1;
                const ParamType& p = params_[size_t(i)];
                // A null keeps the described type, so the engine sees a null of the parameter's
                // own type; an untyped parameter is sent as text of length 0.
                var.sqltype = short((p.type == SQL_NULL ? SQL_TEXT : p.type) | 1);
                var.sqlscale = p.scale;
                var.sqlsubtype = p.subtype;
                var.sqllen = p.type == SQL_NULL ? 0 : p.length;
                // The buffer still gets room for the described length plus 2, and at least 8
                // bytes.
                inBuffers_[size_t(i)].assign(size_t(std::max<int>(p.length, 8)) + 2, 0);
                var.sqldata = inBuffers_[size_t(i)].data();
                continue;
            }
            inNull_[size_t(i)] = 0;
            fillParam(i, v, tr);
        }
    }

    // Used when the parameter's type was not described, so the Value's own type decides: Money
    // goes as INT64 with 4 decimals, Blob as raw bytes, and anything else as UTF-8 text.
    void fillNatural(int i, const Value& v) {
        switch (v.type()) {
            case Type::Int:
                return put(i, SQL_INT64, 0, 0, int64_t(v.toInt()));
            case Type::Money:
                return put(i, SQL_INT64, -4, 0, int64_t(v.toMoney().raw()));
            case Type::Double:
                return put(i, SQL_DOUBLE, 0, 0, v.toDouble());
            case Type::Date:
                return put(i, SQL_TYPE_DATE, 0, 0, toIscDate(v.toDate()));
            case Type::Time:
                return put(i, SQL_TYPE_TIME, 0, 0, toIscTime(v.toTime()));
            case Type::Timestamp: {
                const QDateTime dt = v.toDateTime();
                return put(i, SQL_TIMESTAMP, 0, 0, ISC_TIMESTAMP{toIscDate(dt.date()), toIscTime(dt.time())});
            }
            case Type::Blob:
                return putText(i, v.toBlob(), 1);
            default:
                return putText(i, textOf(v), 4);
        }
    }

    // Converts the bound value to the type described for the parameter. An impossible conversion
    // throws through cannotBind() with the parameter number, the value and the kind wanted.
    void fillParam(int i, const Value& v, isc_tr_handle* tr) {
        const ParamType& p = params_[size_t(i)];
        switch (p.type) {
            case SQL_SHORT:
            case SQL_LONG:
            case SQL_INT64: {
                const int decimals = -p.scale;
                switch (v.type()) {
                    case Type::Int:
                        // Sent unscaled; the engine scales it to the column's decimals itself.
                        return put(i, SQL_INT64, 0, 0, int64_t(v.toInt()));
                    case Type::Money: {
                        // More decimals than the column holds round half to even here;
                        // more decimals in the column than in Money the engine adds exactly.
                        if (decimals >= 4) return put(i, SQL_INT64, -4, 0, int64_t(v.toMoney().raw()));
                        // Example: 12.345 is raw 123450; rescaled to 2 decimals this gives q 1234
                        // with a remainder of exactly half, and 1234 is even, so 12.34 is sent.
                        int64_t scaled = 0;
                        rescale(v.toMoney().raw(), 4, decimals, scaled);
                        return put(i, SQL_INT64, p.scale, 0, scaled);
                    }
                    case Type::Double:
                        return put(i, SQL_DOUBLE, 0, 0, v.toDouble());
                    case Type::Text: {
                        // Text is parsed exactly at the column's decimals, with no double in
                        // between: "0.125" at 2 decimals gives 12, which is 0.12.
                        const auto parsed = parseDecimal(v.toString(), decimals);
                        if (!parsed) cannotBind(i, v, "a number");
                        return put(i, SQL_INT64, p.scale, 0, *parsed);
                    }
                    default:
                        cannotBind(i, v, "a number");
                }
            }
            case SQL_FLOAT:
            case SQL_DOUBLE:
            case SQL_D_FLOAT: {
                switch (v.type()) {
                    case Type::Int:
                    case Type::Money:
                    case Type::Double:
                        return put(i, SQL_DOUBLE, 0, 0, v.toDouble());
                    case Type::Text: {
                        bool ok = false;
                        const double d = v.toString().trimmed().toDouble(&ok);
                        if (!ok) cannotBind(i, v, "a number");
                        return put(i, SQL_DOUBLE, 0, 0, d);
                    }
                    default:
                        cannotBind(i, v, "a number");
                }
            }
            case SQL_BOOLEAN: {
                unsigned char b = 0;
                switch (v.type()) {
                    case Type::Int:
                    case Type::Money:
                    case Type::Double:
                        b = v.toBool() ? 1 : 0;
                        break;
                    case Type::Text: {
                        // Accepts true, false, 1 and 0 in any case and with surrounding blanks;
                        // any other text is refused.
                        const QString t = v.toString().trimmed().toLower();
                        if (t == u"true" || t == u"1")
                            b = 1;
                        else if (t == u"false" || t == u"0")
                            b = 0;
                        else
                            cannotBind(i, v, "a boolean");
                        break;
                    }
                    default:
                        cannotBind(i, v, "a boolean");
                }
                return put(i, SQL_BOOLEAN, 0, 0, b);
            }
            case SQL_TEXT:
            case SQL_VARYING:
                // Text goes in as UTF-8 and the engine converts it to the column's character
                // set; OCTETS columns take the bytes as they are.
                return putText(i, textOf(v), isOctets(p.subtype) ? 1 : 4);
            case SQL_TYPE_DATE: {
                QDate d;
                // Only Date, Timestamp (its date part) and Text are read; any other type, or text
                // that toDate() cannot read, leaves d invalid and is refused.
                if (v.type() == Type::Date || v.type() == Type::Timestamp || v.type() == Type::Text)
                    d = v.toDate();
                if (!d.isValid()) cannotBind(i, v, "a date");
                return put(i, SQL_TYPE_DATE, 0, 0, toIscDate(d));
            }
            case SQL_TYPE_TIME: {
                QTime t;
                if (v.type() == Type::Time || v.type() == Type::Text) t = v.toTime();
                if (v.type() == Type::Timestamp) t = v.toDateTime().time();
                if (!t.isValid()) cannotBind(i, v, "a time");
                return put(i, SQL_TYPE_TIME, 0, 0, toIscTime(t));
            }
            case SQL_TIMESTAMP: {
                QDateTime dt;
                if (v.type() == Type::Timestamp || v.type() == Type::Text) dt = v.toDateTime();
                // A Date becomes a timestamp at midnight.
                if (v.type() == Type::Date) dt = QDateTime(v.toDate(), QTime(0, 0));
                if (!dt.isValid()) cannotBind(i, v, "a timestamp");
                return put(i, SQL_TIMESTAMP, 0, 0, ISC_TIMESTAMP{toIscDate(dt.date()), toIscTime(dt.time())});
            }
            case SQL_BLOB: {
                // The blob is written before the statement runs, in the same transaction, and only
                // its id is sent.
                const QByteArray bytes = v.type() == Type::Blob ? v.toBlob() : textOf(v);
                return put(i, SQL_BLOB, 0, p.subtype, writeBlob(&shared_->db, tr, bytes));
            }
            case SQL_NULL:
                return fillNatural(i, v);
            default:
                throw Error(
                    QStringLiteral("Parameter %1: unsupported parameter type %2").arg(i + 1).arg(p.type));
        }
    }

    // Cursor and the statement's own transaction -------------------------------------

    void closeCursor() {
        // DSQL_close closes only the cursor and keeps the prepared handle, so execute() can run
        // the statement again without preparing.
        if (!cursorOpen_) return;
        cursorOpen_ = false;
        if (handle_ && shared_->db) {
            Status st;
            isc_dsql_free_statement(st.v, &handle_, DSQL_close);
        }
    }

    // A commit that fails is rolled back and then thrown, so execute(), fetch() and reset() report
    // it.
    void endOwnTransaction(bool commit) {
        if (!ownTr_) return;
        if (!commit) return rollbackQuietly(&ownTr_);
        Status st;
        isc_commit_transaction(st.v, &ownTr_);
        if (st.failed()) {
            rollbackQuietly(&ownTr_);
            raise(st);
        }
    }

    std::shared_ptr<FbConnection::Shared> shared_;
    QByteArray sql_;
    // The prepared statement on the current attachment; 0 after release() or a failed prepare.
    isc_stmt_handle handle_ = 0;
    uint64_t prepared_ = 0;  // the attachment the handle belongs to
    // The statement type from prepare, which decides between the cursor, procedure and plain paths
    // in execute().
    int type_ = 0;
    bool readOnly_ = false;
    Sqlda inDa_, outDa_;
    std::vector<ParamType> params_;
    // An empty optional means never bound, which execute() refuses; a bound null Value is a
    // different thing.
    std::vector<std::optional<Value>> bound_;
    std::vector<std::vector<char>> inBuffers_, outBuffers_;
    // Null indicators, one per parameter and one per column: -1 for null, 0 otherwise.
    std::vector<short> inNull_, outNull_;
    std::vector<ColumnInfo> columns_;
    std::vector<Value> row_;
    // The statement's own transaction: open from execute() of a select until its rows run out or
    // reset(), and only during the call for any other execution outside begin().
    isc_tr_handle ownTr_ = 0;
    bool cursorOpen_ = false;
    // Set when a transaction or the attachment ended under an open cursor; fetch() throws until
    // reset() or execute().
    bool cursorLost_ = false;
    // A procedure's output row, already read and waiting for the first fetch().
    bool rowPending_ = false;
    uint64_t cursorTransaction_ = 0;  // the explicit transaction of the cursor, 0 for its own
    int64_t rowsAffected_ = 0;
    bool countPending_ = false;  // rowsAffected_ still to be read from the last execution
};

// Connection ---------------------------------------------------------------------

FbConnection::FbConnection(QString target, QString user, QString password)
    : target_(std::move(target)),
      user_(std::move(user)),
      password_(std::move(password)),
      shared_(std::make_shared<Shared>()) {}

// Destruction closes the attachment, which releases every statement still alive.
FbConnection::~FbConnection() {
    close();
}

FbConnection::Location FbConnection::locate(const QString& target) {
    const QString t = target.trimmed();
    static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:"));
    static const QRegularExpression host(
        QStringLiteral("^(\\[[0-9A-Fa-f:.]+\\]|[A-Za-z0-9][A-Za-z0-9._-]*)(/[A-Za-z0-9_-]+)?$"));
    const int colon = int(t.indexOf(u':'));
    // A drive letter with its colon is a local path. Otherwise, text before the first colon that
    // is a host name or a bracketed address, optionally followed by a slash and a name or number,
    // makes the target remote, as in "host:db" or "host/3051:db".
    if (!drive.match(t).hasMatch() && colon > 0) {
        // "[::1]/3050:path" has colons inside the brackets.
        int end = colon;
        // In a bracketed address the colon that ends the host is the first one after ']'; without
        // a ']' the target is local.
        if (t.startsWith(u'[')) {
            const int close = int(t.indexOf(u']'));
            end = close < 0 ? -1 : int(t.indexOf(u':', close));
        }
        if (end > 0 && host.match(t.left(end)).hasMatch()) return {true, t};
    }
    // Any other target is a local file, mapped by mapLocalPath() and made absolute so its name
    // does not depend on the working directory.
    return {false, QFileInfo(platform::mapLocalPath(t)).absoluteFilePath()};
}

bool FbConnection::isOpen() const {
    return shared_->db != 0;
}

void FbConnection::open() {
    // Opening a connection that is already open does nothing.
    if (shared_->db) return;
    const Location where = locate(target_);
    // Before any attach, remote ones included: the library fixes its lock folder at first use.
    prepareEmbeddedEngine();
    const ParamBuffer dpb = attachParams(where, user_, password_, connectTimeout_);
    const QByteArray name = where.attachName.toUtf8();
    Status st;
    QElapsedTimer clock;
    clock.start();
    isc_attach_database(st.v, 0, name.constData(), &shared_->db, dpb.size(), dpb.data());
    if (st.failed()) {
        shared_->db = 0;
        if (!where.remote) raise(st);
        // Name the server: the client's own text ("connection rejected by
        // remote interface") does not say which address failed, nor that it
        // merely did not answer in time.
        const long gds = st.v[0] == isc_arg_gds ? long(st.v[1]) : 0;
        // Counted as a timeout when the attach took until within 250 ms of the limit: with 10 s,
        // 9750 ms or more.
        const bool timedOut = connectTimeout_ > 0 && clock.elapsed() >= connectTimeout_ * 1000 - 250;
        const QString& n = where.attachName;
        // The address is the text before the colon that ends the host; for a bracketed address the
        // search starts at ']', so "[::1]/3050:db" gives "[::1]/3050".
        const QString address = n.left(n.indexOf(u':', n.startsWith(u'[') ? n.indexOf(u']') : 0));
        if (timedOut)
            throw Error(QStringLiteral("The database server %1 did not answer within %2 s (%3)")
                            .arg(address)
                            .arg(connectTimeout_)
                            .arg(where.attachName),
                        long(isc_sqlcode(st.v)), gds);
        throw Error(QStringLiteral("Cannot connect to %1: %2").arg(where.attachName, interpret(st.v)),
                    long(isc_sqlcode(st.v)), gds);
    }
    // Bumping the counter makes every statement prepared on an earlier attachment prepare again.
    ++shared_->attachment;
    // cancelHandle_ is read by cancelOperation() under the same mutex, so it never sees a handle
    // half set.
    std::lock_guard lock(cancelMutex_);
    cancelHandle_ = shared_->db;
}

static_assert(std::is_same_v<isc_db_handle, unsigned int>, "cancelHandle_ holds an attachment handle");

// A new, unopened connection to the same target with the same credentials and timeout; once opened
// it has its own attachment and transactions.
std::unique_ptr<FbConnection> FbConnection::twin() const {
    auto c = std::make_unique<FbConnection>(target_, user_, password_);
    c->setConnectTimeout(connectTimeout_);
    return c;
}

void FbConnection::cancelOperation() {
    std::lock_guard lock(cancelMutex_);
    if (!cancelHandle_) return;
    // The lock is held for the whole call, so close() cannot clear the handle and detach while the
    // cancel is in progress.
    isc_db_handle db = cancelHandle_;
    Status st;
    fb_cancel_operation(st.v, &db, fb_cancel_raise);
    if (st.failed())
        qWarning("the database operation could not be cancelled: %s", qPrintable(interpret(st.v)));
}

void FbConnection::close() {
    auto& sh = *shared_;
    if (!sh.db) return;
    // The order matters: pending counts are read and cursors dropped while the transaction lives,
    // handles are freed while the attachment exists, then the explicit transaction is rolled back
    // and the database detached.
    for (FbStatement* s : sh.statements) s->transactionEnding();
    for (FbStatement* s : sh.statements) s->release();
    rollbackQuietly(&sh.tr);
    {
        std::lock_guard lock(cancelMutex_);
        cancelHandle_ = 0;
    }
    Status st;
    isc_detach_database(st.v, &sh.db);
    // The handles are cleared whatever the detach reports; a detach error is not thrown.
    sh.db = 0;
    sh.tr = 0;
}

void FbConnection::begin(const TransactionOptions& options) {
    if (!shared_->db) throw Error(QStringLiteral("The database connection is closed"));
    // Only one explicit transaction at a time; a nested begin() throws instead of replacing it.
    if (shared_->tr) throw Error(QStringLiteral("A transaction is already active"));
    startTransaction(&shared_->db, &shared_->tr, false, options);
    // The new number lets statements tell that their cursor belongs to this transaction.
    ++shared_->transaction;
}

void FbConnection::commit() {
    if (!shared_->tr) throw Error(QStringLiteral("No transaction to commit"));
    // Statements are told before the commit, so pending counts are read and their cursors in this
    // transaction closed while it still exists.
    for (FbStatement* s : shared_->statements) s->transactionEnding();
    Status st;
    isc_commit_transaction(st.v, &shared_->tr);
    check(st);
}

void FbConnection::rollback() {
    // Rolling back with no transaction does nothing, unlike commit(), which throws.
    if (!shared_->tr) return;
    for (FbStatement* s : shared_->statements) s->transactionEnding();
    Status st;
    isc_rollback_transaction(st.v, &shared_->tr);
    check(st);
}

bool FbConnection::inTransaction() const {
    return shared_->tr != 0;
}

std::unique_ptr<Statement> FbConnection::prepare(const QString& sql) {
    if (!shared_->db) throw Error(QStringLiteral("The database connection is closed"));
    return std::make_unique<FbStatement>(shared_, sql);
}

void FbConnection::createDatabase(const QString& target, const QString& user, const QString& password) {
    const Location where = locate(target);
    prepareEmbeddedEngine();
    ParamBuffer dpb = attachParams(where, user, password);
    // Set only at creation; the new database is detached at once, and open() attaches to it later.
    dpb.addInt(isc_dpb_page_size, 8192);
    dpb.add(isc_dpb_set_db_charset, "UTF8");
    const QByteArray name = where.attachName.toUtf8();
    isc_db_handle db = 0;
    Status st;
    isc_create_database(st.v, 0, name.constData(), &db, dpb.size(), dpb.data(), 0);
    check(st);
    isc_detach_database(st.v, &db);
    check(st);
}

std::vector<ColumnInfo> FbConnection::tableColumns(const QString& table) {
    // The table name is trimmed and upper-cased before the catalog lookup, and TRIM() removes the
    // padding from the field names returned.
    const Result r =
        query(QStringLiteral("SELECT TRIM(RF.RDB$FIELD_NAME), F.RDB$FIELD_TYPE, F.RDB$FIELD_SUB_TYPE, "
                             "F.RDB$FIELD_SCALE, F.RDB$FIELD_LENGTH, F.RDB$CHARACTER_LENGTH, "
                             "F.RDB$CHARACTER_SET_ID, COALESCE(RF.RDB$NULL_FLAG, F.RDB$NULL_FLAG, 0) "
                             "FROM RDB$RELATION_FIELDS RF "
                             "JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
                             "WHERE RF.RDB$RELATION_NAME = ? ORDER BY RF.RDB$FIELD_POSITION"),
              {table.trimmed().toUpper()});
    std::vector<ColumnInfo> columns;
    for (const Row& row : r.rows) {
        ColumnInfo c;
        c.name = row[0].toString();
        const int64_t type = row[1].toInt(), subtype = row[2].toInt(), scale = row[3].toInt();
        switch (type) {
            case 7:   // SMALLINT
            case 8:   // INTEGER
            case 16:  // BIGINT
                c.type = scale < 0 ? Type::Money : Type::Int;
                c.scale = int(-scale);
                break;
            case 23:  // BOOLEAN
                c.type = Type::Int;
                break;
            case 10:  // FLOAT
            case 11:  // D_FLOAT
            case 27:  // DOUBLE PRECISION
                c.type = Type::Double;
                break;
            case 14:  // CHAR
            case 37:  // VARCHAR
                // Character set id 1 gives Blob, the same id isOctets() treats as bytes for
                // described columns.
                c.type = row[6].toInt() == 1 ? Type::Blob : Type::Text;
                // The character length is used when the catalog has one; otherwise the byte length
                // is used.
                c.length = int(row[5].isNull() ? row[4].toInt() : row[5].toInt());
                break;
            case 12:
                c.type = Type::Date;
                break;
            case 13:
                c.type = Type::Time;
                break;
            case 35:
                c.type = Type::Timestamp;
                break;
            case 261:
                c.type = subtype == 1 ? Type::Text : Type::Blob;
                break;
            default:
                c.type = Type::Null;
                break;
        }
        // The table column's null flag wins over the domain's; when neither is set, COALESCE gives
        // 0 and the column counts as nullable.
        c.nullable = row[7].toInt() == 0;
        columns.push_back(c);
    }
    return columns;
}

bool FbConnection::tableExists(const QString& table) {
    // Counts any relation under the trimmed, upper-cased name; a count above 0 means it exists.
    return scalar(QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = ?"),
                  {table.trimmed().toUpper()})
               .toInt() > 0;
}

}  // namespace db
