/*
 * Runs the Connection interface over SQLite. SqliteConnection keeps its sqlite3 handle in a Shared
 * block that each SqliteStatement also holds, so statements may outlive the connection. Shared
 * keeps every live statement, and close(), commit() and rollback() walk that set to finalize
 * handles or drop cursors before the file or the transaction ends. An attachment counter, raised
 * on each open, marks handles prepared earlier, and execute() prepares those again. Values read
 * back go from SQLite's storage classes to the column's declared type; bound values go in as
 * integers, doubles, blobs or ISO text.
 */
#include "data/db/sqliteconnection.h"

#include <sqlite3.h>

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <optional>
#include <set>

#include "platform/filemodes.h"

namespace db {

class SqliteStatement;

// db null means the connection is closed; a statement adds itself to statements in its constructor
// and removes itself in its destructor.
struct SqliteConnection::Shared {
    sqlite3* db = nullptr;
    QString file;
    uint64_t attachment = 0;  // changes with every open; statements prepare again
    std::set<SqliteStatement*> statements;
};

namespace {

// Reads the message and extended code the handle holds now, so it must follow the failing call
// before another call replaces them.
[[noreturn]] void raise(sqlite3* db) {
    throw Error(QString::fromUtf8(sqlite3_errmsg(db)), 0, sqlite3_extended_errcode(db));
}

[[noreturn]] void raiseClosed() {
    throw Error(QStringLiteral("The database connection is closed"));
}

// Used only for single transaction-control commands.
void execSimple(sqlite3* db, const char* sql) {
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) raise(db);
}

// What a column's declared type tells about its values.
struct Declared {
    Type type = Type::Null;  // Null: nothing declared; values keep their storage class
    int length = 0;
    int scale = 0;
};

// Matches the upper-cased name in order, so earlier tests win: "DATETIME" is a timestamp before
// the DATE prefix is tried, and "MONEY" is tested before NUMERIC. Examples: "NUMERIC(10,2)" gives
// Money with scale 2; "NUMERIC(10)" gives Int; "VARCHAR(40)" gives Text with length 40.
Declared declared(const char* declType) {
    Declared d;
    const QString t = QString::fromUtf8(declType ? declType : "").trimmed().toUpper();
    if (t.isEmpty()) return d;
    // One or two whole numbers in parentheses; the second is the scale.
    static const QRegularExpression args(QStringLiteral("\\(\\s*(\\d+)\\s*(?:,\\s*(\\d+)\\s*)?\\)"));
    const auto m = args.match(t);
    const int first = m.hasMatch() ? m.captured(1).toInt() : 0;
    const int second = m.hasMatch() && m.hasCaptured(2) ? m.captured(2).toInt() : 0;

    if (t.contains(u"MONEY") || t.contains(u"CURRENCY")) {
        d.type = Type::Money;
        // MONEY with no scale given takes 4, so "MONEY" gives scale 4 and "MONEY(19,2)" gives
        // scale 2.
        d.scale = m.hasCaptured(2) ? second : 4;
    } else if (t.startsWith(u"NUMERIC") || t.startsWith(u"DECIMAL")) {
        d.type = second > 0 ? Type::Money : Type::Int;
        d.scale = second;
    } else if (t.contains(u"TIMESTAMP") || t.contains(u"DATETIME")) {
        d.type = Type::Timestamp;
    } else if (t.startsWith(u"DATE")) {
        d.type = Type::Date;
    } else if (t.startsWith(u"TIME")) {
        d.type = Type::Time;
    } else if (t.contains(u"INT") || t.startsWith(u"BOOL")) {  // SQLite's own affinity rules
        d.type = Type::Int;
    } else if (t.contains(u"CHAR") || t.contains(u"CLOB") || t.contains(u"TEXT")) {
        d.type = Type::Text;
        d.length = first;
    } else if (t.contains(u"BLOB")) {
        d.type = Type::Blob;
    } else if (t.contains(u"REAL") || t.contains(u"FLOA") || t.contains(u"DOUB")) {
        d.type = Type::Double;
    }
    return d;
}

// Milliseconds are written only when nonzero, as in "09:05:00" against "09:05:00.250".
QString isoTime(const QTime& t) {
    return t.toString(t.msec() ? QStringLiteral("HH:mm:ss.zzz") : QStringLiteral("HH:mm:ss"));
}

QString isoTimestamp(const QDateTime& dt) {
    return dt.date().toString(Qt::ISODate) + u' ' + isoTime(dt.time());
}

// Formats are tried from the most to the least precise; when none fits, the QTime returned is
// invalid.
QTime parseTime(const QString& t) {
    for (const char* f : {"HH:mm:ss.zzz", "HH:mm:ss", "HH:mm"}) {
        const QTime v = QTime::fromString(t, QLatin1String(f));
        if (v.isValid()) return v;
    }
    return {};
}

// Takes a date alone, read as midnight, or a date and a time separated by a space or a T; anything
// that does not parse gives an invalid QDateTime.
QDateTime parseTimestamp(const QString& text) {
    const QString t = text.trimmed();
    const int sep = int(t.indexOf(QRegularExpression(QStringLiteral("[ T]"))));
    if (sep < 0) {
        const QDate d = QDate::fromString(t, Qt::ISODate);
        return d.isValid() ? QDateTime(d, QTime(0, 0)) : QDateTime();
    }
    const QDate d = QDate::fromString(t.left(sep), Qt::ISODate);
    const QTime tm = parseTime(t.mid(sep + 1));
    return d.isValid() && tm.isValid() ? QDateTime(d, tm) : QDateTime();
}

// A stored value read as its column declares; a text that does not parse
// comes back as the text.
Value typed(const Value& stored, Type declaredType) {
    // A null stays null whatever the column declares.
    if (stored.isNull()) return stored;
    switch (declaredType) {
        case Type::Money:
            // A number too large for money is an error (thrown), not a value.
            if (stored.type() == Type::Int) return Money::fromInt(stored.toInt());
            if (stored.type() == Type::Double) return Money::fromDouble(stored.toDouble());
            if (stored.type() == Type::Text) {
                if (const std::optional<Money> m = Money::tryParse(stored.toString())) return *m;
            }
            return stored;
        case Type::Date:
            if (stored.type() == Type::Text) {
                const QString t = stored.toString().trimmed();
                const QDate d = QDate::fromString(t.left(10), Qt::ISODate);
                // The first ten characters must be an ISO date. Longer text counts only when the
                // whole of it parses as a timestamp, so a trailing time is dropped but trailing
                // junk keeps the value as text.
                if (d.isValid() && (t.size() == 10 || parseTimestamp(t).isValid())) return d;
            }
            return stored;
        case Type::Time:
            if (stored.type() == Type::Text) {
                const QTime t = parseTime(stored.toString().trimmed());
                if (t.isValid()) return t;
            }
            return stored;
        case Type::Timestamp:
            if (stored.type() == Type::Text) {
                const QDateTime dt = parseTimestamp(stored.toString());
                if (dt.isValid()) return dt;
            }
            return stored;
        default:
            return stored;
    }
}

}  // namespace

// One prepared statement. bound_ holds parameter values until execute() binds them all. active_
// marks an open cursor; rowPending_ marks a first row that execute() stepped and fetch() has not
// yet returned; cursorLost_ marks a cursor ended by commit, rollback or close.
class SqliteStatement : public Statement {
public:
    SqliteStatement(std::shared_ptr<SqliteConnection::Shared> shared, const QString& sql)
        : shared_(std::move(shared)), sql_(sql.toUtf8()) {
        // Preparing comes first: when it throws, the constructor fails before the statement is put
        // in the shared set.
        prepareNow();
        shared_->statements.insert(this);
    }

    ~SqliteStatement() override {
        // The handle is finalized while the statement is still registered, then removed from the
        // set.
        release();
        shared_->statements.erase(this);
    }

    int paramCount() const override { return int(bound_.size()); }

    void bind(int index, const Value& v) override {
        // Indexes are zero-based; the message counts from one.
        if (index < 0 || index >= int(bound_.size()))
            throw Error(QStringLiteral("Parameter %1 out of range (the statement has %2)")
                            .arg(index + 1)
                            .arg(bound_.size()));
        bound_[size_t(index)] = v;
    }

    void execute() override {
        if (!shared_->db) raiseClosed();
        // Any earlier cursor is reset first. The handle is prepared again when it is missing or
        // was prepared under an earlier open, for example after close() and open().
        reset();
        if (!stmt_ || prepared_ != shared_->attachment) prepareNow();
        // Every parameter needs a value. bound_ is not cleared, so executing again reuses the
        // earlier values.
        for (size_t i = 0; i < bound_.size(); ++i)
            if (!bound_[i]) throw Error(QStringLiteral("Parameter %1 has no value").arg(i + 1));
        sqlite3_clear_bindings(stmt_);
        for (size_t i = 0; i < bound_.size(); ++i) bindOne(int(i) + 1, *bound_[i]);

        rowsAffected_ = 0;
        // sqlite3_get_autocommit returns zero inside BEGIN, so this records whether the cursor
        // belongs to the explicit transaction.
        inTransaction_ = !sqlite3_get_autocommit(shared_->db);
        const int rc = sqlite3_step(stmt_);
        // The first row of a query is stepped here and held for the first fetch().
        if (rc == SQLITE_ROW) {
            active_ = true;
            rowPending_ = true;
        } else if (rc == SQLITE_DONE) {
            // Only statements without result columns report changes, so a query that returns no
            // rows leaves the count at 0.
            if (sqlite3_column_count(stmt_) == 0) rowsAffected_ = sqlite3_changes64(shared_->db);
            // The finished statement is reset so that it holds no read state on the file.
            sqlite3_reset(stmt_);
        } else {
            fail();
        }
    }

    bool fetch() override {
        row_.clear();
        // A cursor ended by a transaction end or a close throws here instead of looking like a
        // normal end of rows.
        if (cursorLost_)
            throw Error(QStringLiteral("The transaction of this result ended before all rows were read"));
        if (!active_) return false;
        if (!rowPending_) {
            const int rc = sqlite3_step(stmt_);
            // At the end the statement is reset, which clears active_, so later fetches return
            // false.
            if (rc == SQLITE_DONE) {
                reset();
                return false;
            }
            if (rc != SQLITE_ROW) fail();
        }
        rowPending_ = false;
        readRow();
        return true;
    }

    int columnCount() const override { return int(columns_.size()); }
    const ColumnInfo& column(int index) const override { return columns_.at(size_t(index)); }

    Value value(int index) const override {
        if (index < 0 || index >= int(columns_.size()))
            throw Error(QStringLiteral("Column %1 out of range").arg(index + 1));
        // Before the first fetch, or after the last row, row_ is empty and an in-range index gives
        // a null Value.
        return size_t(index) < row_.size() ? row_[size_t(index)] : Value();
    }

    int64_t rowsAffected() const override { return rowsAffected_; }

    void reset() override {
        // Only a handle from the current open is reset; a handle from an earlier open was already
        // finalized by release().
        if (stmt_ && prepared_ == shared_->attachment) sqlite3_reset(stmt_);
        active_ = rowPending_ = cursorLost_ = false;
        row_.clear();
    }

    // The explicit transaction is about to end: its cursor goes with it.
    void transactionEnding() {
        // Only a cursor opened inside the explicit transaction is marked lost; one opened outside
        // it is left as it is.
        if (active_ && inTransaction_) {
            reset();
            cursorLost_ = true;
        }
    }

    // The file is about to close.
    void release() noexcept {
        // Whether a cursor was open is kept in cursorLost_, so the next fetch throws. stmt_ is
        // cleared, so the next execute prepares again.
        const bool lost = active_;
        if (stmt_ && prepared_ == shared_->attachment) sqlite3_finalize(stmt_);
        stmt_ = nullptr;
        active_ = rowPending_ = false;
        cursorLost_ = lost;
    }

private:
    void prepareNow() {
        sqlite3* db = shared_->db;
        if (!db) raiseClosed();
        stmt_ = nullptr;
        const char* tail = nullptr;
        if (sqlite3_prepare_v2(db, sql_.constData(), int(sql_.size()), &stmt_, &tail) != SQLITE_OK) raise(db);
        if (!stmt_) throw Error(QStringLiteral("The statement is empty"));
        // Only blanks or one ";" may follow the first statement; "SELECT 1; SELECT 2" is refused
        // and its handle finalized.
        if (tail && !QByteArray(tail).trimmed().isEmpty() && QByteArray(tail).trimmed() != ";") {
            sqlite3_finalize(stmt_);
            stmt_ = nullptr;
            throw Error(QStringLiteral("Only one statement at a time can be prepared"));
        }
        prepared_ = shared_->attachment;
        // resize keeps values bound before a new prepare of the same SQL.
        bound_.resize(size_t(sqlite3_bind_parameter_count(stmt_)));
        const int n = sqlite3_column_count(stmt_);
        columns_.assign(size_t(n), ColumnInfo());
        declaredTypes_.assign(size_t(n), Type::Null);
        for (int i = 0; i < n; ++i) {
            ColumnInfo& c = columns_[size_t(i)];
            c.name = QString::fromUtf8(sqlite3_column_name(stmt_, i));
            // An expression column has no declared type and gets Null; readRow fills its type in
            // from the values it returns.
            const Declared d = declared(sqlite3_column_decltype(stmt_, i));
            c.type = declaredTypes_[size_t(i)] = d.type;
            c.length = d.length;
            c.scale = d.scale;
        }
    }

    void bindOne(int i, const Value& v) {
        // SQLITE_TRANSIENT makes SQLite copy the bytes, since the local array ends with the
        // lambda.
        auto text = [&](const QString& s) {
            const QByteArray b = s.toUtf8();
            return sqlite3_bind_text64(stmt_, i, b.constData(), sqlite3_uint64(b.size()), SQLITE_TRANSIENT,
                                       SQLITE_UTF8);
        };
        int rc = SQLITE_OK;
        switch (v.type()) {
            case Type::Null:
                rc = sqlite3_bind_null(stmt_, i);
                break;
            case Type::Int:
                rc = sqlite3_bind_int64(stmt_, i, v.toInt());
                break;
            case Type::Money:
                // Money is bound as its exact decimal text, not as a double.
                rc = text(v.toMoney().toExactString());
                break;
            case Type::Double:
                rc = sqlite3_bind_double(stmt_, i, v.toDouble());
                break;
            case Type::Text:
                rc = text(v.toString());
                break;
            // Dates and times are bound as the ISO text that parseTime and parseTimestamp read
            // back.
            case Type::Date:
                rc = text(v.toDate().toString(Qt::ISODate));
                break;
            case Type::Time:
                rc = text(isoTime(v.toTime()));
                break;
            case Type::Timestamp:
                rc = text(isoTimestamp(v.toDateTime()));
                break;
            case Type::Blob: {
                const QByteArray b = v.toBlob();
                // An empty blob is bound as a zero-length blob, so it stays a blob value and is
                // not NULL.
                rc = b.isEmpty() ? sqlite3_bind_zeroblob(stmt_, i, 0)
                                 : sqlite3_bind_blob64(stmt_, i, b.constData(), sqlite3_uint64(b.size()),
                                                       SQLITE_TRANSIENT);
                break;
            }
        }
        if (rc != SQLITE_OK) raise(shared_->db);
    }

    // Each value is read by its storage class, then converted by typed() to the declared type;
    // SQLITE_NULL leaves a null Value.
    void readRow() {
        row_.reserve(columns_.size());
        for (int i = 0; i < int(columns_.size()); ++i) {
            Value stored;
            switch (sqlite3_column_type(stmt_, i)) {
                case SQLITE_INTEGER:
                    stored = Value(int64_t(sqlite3_column_int64(stmt_, i)));
                    break;
                case SQLITE_FLOAT:
                    stored = Value(sqlite3_column_double(stmt_, i));
                    break;
                case SQLITE_TEXT: {
                    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, i));
                    // The length comes from sqlite3_column_bytes, so zero bytes inside the text
                    // are kept.
                    stored = Value(QString::fromUtf8(p, sqlite3_column_bytes(stmt_, i)));
                    break;
                }
                case SQLITE_BLOB: {
                    const auto* p = static_cast<const char*>(sqlite3_column_blob(stmt_, i));
                    stored = Value(QByteArray(p, sqlite3_column_bytes(stmt_, i)));
                    break;
                }
                default:
                    break;
            }
            const Value v = typed(stored, declaredTypes_[size_t(i)]);
            ColumnInfo& c = columns_[size_t(i)];
            if (c.type == Type::Null && !v.isNull()) c.type = v.type();  // an expression: known by its values
            row_.push_back(v);
        }
    }

    // The message is read before sqlite3_reset, which may set the connection's error again; the
    // cursor is closed before throwing.
    [[noreturn]] void fail() {
        sqlite3* db = shared_->db;
        const Error e(QString::fromUtf8(sqlite3_errmsg(db)), 0, sqlite3_extended_errcode(db));
        sqlite3_reset(stmt_);
        active_ = rowPending_ = false;
        throw e;
    }

    std::shared_ptr<SqliteConnection::Shared> shared_;
    QByteArray sql_;
    sqlite3_stmt* stmt_ = nullptr;
    uint64_t prepared_ = 0;
    std::vector<std::optional<Value>> bound_;
    std::vector<ColumnInfo> columns_;
    std::vector<Type> declaredTypes_;
    std::vector<Value> row_;
    bool active_ = false;
    bool rowPending_ = false;
    bool cursorLost_ = false;
    bool inTransaction_ = false;  // the cursor runs in the explicit transaction
    int64_t rowsAffected_ = 0;
};

SqliteConnection::SqliteConnection(QString path)
    : path_(std::move(path)), shared_(std::make_shared<Shared>()) {}

SqliteConnection::~SqliteConnection() {
    close();
}

QString SqliteConnection::fileName() const {
    // After an open, this is the file actually opened, which may differ from the given path in
    // letter case.
    return shared_->file.isEmpty() ? path_ : shared_->file;
}

bool SqliteConnection::isOpen() const {
    return shared_->db != nullptr;
}

void SqliteConnection::open() {
    // Opening a connection that is already open does nothing.
    if (shared_->db) return;
    QString file = path_;
    const QFileInfo info(path_);
    // For a missing path, a file in the same folder whose name differs only in letter case is
    // used, so "till.db" finds "Till.db"; the first match in the listing wins.
    if (!info.exists()) {
        const QStringList entries = info.dir().entryList(QDir::Files | QDir::Hidden);
        for (const QString& entry : entries)
            if (entry.compare(info.fileName(), Qt::CaseInsensitive) == 0) {
                file = info.dir().filePath(entry);
                break;
            }
    }
    // A new table gets the till's file mode (SQLite would make it 0644:
    // world-readable, and the local tables hold passwords); the journals
    // SQLite makes beside it take the table's mode.
    QString modeError;
    if (!QFileInfo::exists(file)) {
        if (!platform::createTillFile(file, &modeError))
            throw Error(QStringLiteral("Cannot open %1: %2").arg(file, modeError));
    } else if (!platform::closeToOthers(file, &modeError)) {
        qWarning().noquote() << modeError;
    }
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(QFile::encodeName(file).constData(), &db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        const Error e(QStringLiteral("Cannot open %1: %2").arg(file, QString::fromUtf8(sqlite3_errstr(rc))),
                      0, db ? sqlite3_extended_errcode(db) : rc);
        sqlite3_close(db);
        throw e;
    }
    // Extended codes let Error carry the exact cause; a busy timeout of 0 makes a locked file fail
    // at once.
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, 0);
    shared_->db = db;
    shared_->file = file;
    // Raising the counter makes statements prepared under an earlier open prepare again.
    ++shared_->attachment;
}

void SqliteConnection::close() {
    auto& sh = *shared_;
    if (!sh.db) return;
    // Each statement's handle is finalized before the close, and any open cursor is marked lost.
    for (SqliteStatement* s : sh.statements) s->release();
    // An open transaction is rolled back with its error ignored, so close() does not throw from
    // here.
    if (!sqlite3_get_autocommit(sh.db)) sqlite3_exec(sh.db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close_v2(sh.db);
    sh.db = nullptr;
}

void SqliteConnection::begin(const TransactionOptions& options) {
    if (!shared_->db) raiseClosed();
    // Transactions do not nest.
    if (inTransaction()) throw Error(QStringLiteral("A transaction is already active"));
    // BEGIN IMMEDIATE takes the write lock at once, so every read inside the
    // transaction already sees what its commit will write over: a snapshot
    // needs nothing more. A lock timeout waits for the file's lock, then the
    // connection goes back to failing at once.
    if (options.lockTimeoutSeconds > 0) sqlite3_busy_timeout(shared_->db, options.lockTimeoutSeconds * 1000);
    try {
        execSimple(shared_->db, "BEGIN IMMEDIATE");
    } catch (const Error&) {
        // The fail-at-once timeout is restored on failure too, before the error goes on.
        sqlite3_busy_timeout(shared_->db, 0);
        throw;
    }
    sqlite3_busy_timeout(shared_->db, 0);
}

void SqliteConnection::commit() {
    if (!inTransaction()) throw Error(QStringLiteral("No transaction to commit"));
    // Cursors of the transaction are marked lost before COMMIT ends them.
    for (SqliteStatement* s : shared_->statements) s->transactionEnding();
    execSimple(shared_->db, "COMMIT");
}

void SqliteConnection::rollback() {
    // With no transaction this returns quietly, whereas commit() throws.
    if (!inTransaction()) return;
    for (SqliteStatement* s : shared_->statements) s->transactionEnding();
    execSimple(shared_->db, "ROLLBACK");
}

bool SqliteConnection::inTransaction() const {
    return shared_->db && !sqlite3_get_autocommit(shared_->db);
}

std::unique_ptr<Statement> SqliteConnection::prepare(const QString& sql) {
    if (!shared_->db) raiseClosed();
    return std::make_unique<SqliteStatement>(shared_, sql);
}

std::vector<ColumnInfo> SqliteConnection::tableColumns(const QString& table) {
    const Result r =
        query(QStringLiteral("SELECT name, type, \"notnull\" FROM pragma_table_info(?) ORDER BY cid"),
              {table.trimmed()});
    std::vector<ColumnInfo> columns;
    for (const Row& row : r.rows) {
        const QByteArray decl = row[1].toString().toUtf8();
        const Declared d = declared(decl.constData());
        ColumnInfo c;
        c.name = row[0].toString();
        c.type = d.type;
        c.length = d.length;
        c.scale = d.scale;
        // A notnull of 0 means the column takes NULL.
        c.nullable = row[2].toInt() == 0;
        columns.push_back(c);
    }
    return columns;
}

bool SqliteConnection::tableExists(const QString& table) {
    // Views count as well, and the name is matched without regard to letter case.
    return scalar(QStringLiteral("SELECT COUNT(*) FROM sqlite_master "
                                 "WHERE type IN ('table', 'view') AND name = ? COLLATE NOCASE"),
                  {table.trimmed()})
               .toInt() > 0;
}

}  // namespace db
