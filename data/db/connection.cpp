/*
 * Holds the engine-independent parts of the database layer. Error sorts the engine code it carries
 * into lock conflicts and key violations for both Firebird and SQLite. bindAll() takes a whole
 * parameter list. rollbackAfter() undoes a failed transaction without hiding the first failure.
 * exec(), query() and scalar() each prepare, bind, execute and read one statement through the
 * abstract Statement interface.
 */
#include "data/db/connection.h"

#include <ibase.h>
#include <QtGlobal>

namespace db {

namespace {

// Firebird gds codes all lie above this; SQLite result codes far below.
constexpr long kFirstGdsCode = 335544320L;

// Zero and negative codes belong to neither engine, so they never take the SQLite path.
bool isSqliteCode(long code) {
    return code > 0 && code < kFirstGdsCode;
}

// SQLite extended result codes.
constexpr long kSqliteBusy = 5;
constexpr long kSqliteLocked = 6;
constexpr long kSqliteConstraintPrimaryKey = 1555;
constexpr long kSqliteConstraintUnique = 2067;

}  // namespace

QString lockConflictMessage() {
    return QStringLiteral("Another till is working on the same data. Wait a moment and try again.");
}

QString Error::readableText() const {
    return isLockConflict() ? lockConflictMessage() : QString();
}

bool Error::isLockConflict() const {
    switch (engineCode_) {
        case isc_lock_conflict:
        case isc_update_conflict:
        case isc_deadlock:
        case isc_lock_timeout:
            return true;
        default:
            break;
    }
    if (!isSqliteCode(engineCode_)) return false;
    // SQLite extended codes keep the primary code in the low byte: an extended code of 517 gives
    // 517 & 0xff = 5, a busy database, and so counts as a lock conflict.
    const long primary = engineCode_ & 0xff;
    return primary == kSqliteBusy || primary == kSqliteLocked;
}

bool Error::isKeyViolation() const {
    // Unlike isLockConflict(), codes are matched whole here with no masking, so for SQLite only
    // the two extended constraint codes listed count as key violations.
    switch (engineCode_) {
        case isc_unique_key_violation:
        case isc_no_dup:
        case kSqliteConstraintPrimaryKey:
        case kSqliteConstraintUnique:
            return true;
        default:
            return false;
    }
}

void Statement::bindAll(const QList<Value>& values) {
    // Every parameter must be given, and a count that differs throws before any value is bound.
    if (values.size() != paramCount())
        throw Error(QStringLiteral("The statement takes %1 parameters, %2 given")
                        .arg(paramCount())
                        .arg(values.size()));
    for (int i = 0; i < values.size(); ++i) bind(i, values[i]);
}

void rollbackAfter(Connection& c, const std::exception& failure) {
    // Rolls back only while a transaction is still open; if the rollback itself fails, that
    // failure is logged and swallowed so the caller's rethrow reports the first failure.
    try {
        if (c.inTransaction()) c.rollback();
    } catch (const std::exception& e) {
        qWarning("%s: the rollback after \"%s\" failed too: %s", qPrintable(c.databaseName()), failure.what(),
                 e.what());
    }
}

int64_t Connection::exec(const QString& sql, const QList<Value>& params) {
    const auto st = prepare(sql);
    st->bindAll(params);
    st->execute();
    // The count is read before reset(), which frees the cursor and, outside begin(), ends the
    // statement's own transaction.
    const int64_t n = st->rowsAffected();
    st->reset();
    return n;
}

Result Connection::query(const QString& sql, const QList<Value>& params) {
    const auto st = prepare(sql);
    st->bindAll(params);
    st->execute();
    Result r;
    r.columns.reserve(size_t(st->columnCount()));
    for (int i = 0; i < st->columnCount(); ++i) r.columns.push_back(st->column(i));
    // Every row is read into memory until fetch() returns false; the statement is freed when st
    // goes out of scope at the return.
    while (st->fetch()) {
        Row row;
        row.reserve(r.columns.size());
        for (int i = 0; i < st->columnCount(); ++i) row.push_back(st->value(i));
        r.rows.push_back(std::move(row));
    }
    return r;
}

Value Connection::scalar(const QString& sql, const QList<Value>& params) {
    const auto st = prepare(sql);
    st->bindAll(params);
    st->execute();
    Value v;
    // Only the first row is fetched. With no columns or no rows, v stays a null Value, and reset()
    // discards the rest of the cursor.
    if (st->columnCount() > 0 && st->fetch()) v = st->value(0);
    st->reset();
    return v;
}

int Result::indexOf(const QString& column) const {
    // A linear search that returns the first match, so of two names that differ only in case, the
    // earlier column wins.
    for (size_t i = 0; i < columns.size(); ++i)
        if (columns[i].name.compare(column, Qt::CaseInsensitive) == 0) return int(i);
    return -1;
}

}  // namespace db
