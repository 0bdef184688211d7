#pragma once
// One interface for every database the till talks to: the POS and back-office
// Firebird databases and the local SQLite tables.
//
// Statements take positional parameters ("?"); values are always bound, never
// joined into the SQL text. Outside an explicit begin()/commit() each
// statement runs in a transaction of its own that commits when it is done.

#include <QList>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

#include "data/db/value.h"
#include "platform/outcome.h"

namespace db {

// A failure reported by a database, with the engine's own codes.
// A lock conflict reads as lockConflictMessage() wherever it is shown as an
// Outcome; the engine's text stays in what() for the log.
class Error : public std::runtime_error, public ReadableError {
public:
    Error(const QString& message, long sqlcode = 0, long engineCode = 0)
        : std::runtime_error(message.toStdString()), sqlcode_(sqlcode), engineCode_(engineCode) {}
    QString readableText() const override;
    QString message() const { return QString::fromStdString(what()); }
    long sqlcode() const { return sqlcode_; }
    long engineCode() const { return engineCode_; }  // Firebird gds code, SQLite result code
    // Another transaction holds the row (a no-wait transaction fails at once).
    bool isLockConflict() const;
    // A unique or primary key already holds the value.
    bool isKeyViolation() const;

private:
    long sqlcode_;
    long engineCode_;
};

struct ColumnInfo {
    QString name;  // upper case for Firebird, as declared for SQLite
    Type type = Type::Null;
    int length = 0;  // characters of a text column
    int scale = 0;   // decimals of a NUMERIC column (positive)
    bool nullable = true;
};

class Statement {
public:
    virtual ~Statement() = default;
    virtual int paramCount() const = 0;
    virtual void bind(int index, const Value& v) = 0;  // 0-based
    void bindAll(const QList<Value>& values);
    // Runs the statement. A select opens its cursor; fetch() then walks it.
    // An EXECUTE PROCEDURE gives its output parameters as one row.
    virtual void execute() = 0;
    virtual bool fetch() = 0;
    virtual int columnCount() const = 0;
    virtual const ColumnInfo& column(int index) const = 0;
    virtual Value value(int index) const = 0;
    virtual int64_t rowsAffected() const = 0;
    // Frees the cursor (and commits the statement's own transaction) while
    // keeping the prepared statement for another execute().
    virtual void reset() = 0;
    // The statement only reads (a generator may still advance): run outside
    // an explicit transaction, it gets a cheap read-only transaction.
    // Selects are read-only without asking.
    virtual void setReadOnly(bool) {}
};

using Row = std::vector<Value>;

struct Result {
    std::vector<ColumnInfo> columns;
    std::vector<Row> rows;
    int indexOf(const QString& column) const;  // case-insensitive, -1 when absent
};

// How an explicit transaction meets other transactions.
struct TransactionOptions {
    // Reads the database as it stood when the transaction began (Firebird
    // concurrency), so a check made inside it still holds at its commit;
    // otherwise every statement reads what is committed when it runs.
    bool snapshot = false;
    // Seconds a write waits for a row another transaction holds before it
    // fails as a lock conflict (Error::isLockConflict()); 0 fails at once.
    int lockTimeoutSeconds = 0;
};

// What the user reads when another till held a row past the wait: in words,
// not the engine's "deadlock" text.
QString lockConflictMessage();

class Connection {
public:
    virtual ~Connection() = default;
    virtual QString databaseName() const = 0;
    virtual bool isOpen() const = 0;
    virtual void open() = 0;
    virtual void close() = 0;

    void begin() { begin(TransactionOptions{}); }
    virtual void begin(const TransactionOptions& options) = 0;
    virtual void commit() = 0;
    virtual void rollback() = 0;
    virtual bool inTransaction() const = 0;

    virtual std::unique_ptr<Statement> prepare(const QString& sql) = 0;

    // Columns of a table as the database declares them (empty when absent).
    virtual std::vector<ColumnInfo> tableColumns(const QString& table) = 0;
    virtual bool tableExists(const QString& table) = 0;

    // Conveniences over prepare(): run and return rows affected; run and
    // fetch every row; the first column of the first row (null when none).
    int64_t exec(const QString& sql, const QList<Value>& params = {});
    Result query(const QString& sql, const QList<Value>& params = {});
    Value scalar(const QString& sql, const QList<Value>& params = {});
};

// Rolls back the transaction that `failure` ended. A rollback that fails
// too is logged at warning level and the first failure stands: the caller
// rethrows it.
void rollbackAfter(Connection& c, const std::exception& failure);

// Runs `fn` inside one transaction: commits when it returns, rolls back and
// rethrows when it throws.
template <class Fn>
void inTransaction(Connection& c, const TransactionOptions& options, Fn&& fn) {
    c.begin(options);
    try {
        fn();
        c.commit();
    } catch (const std::exception& e) {
        rollbackAfter(c, e);
        throw;
    }
}

template <class Fn>
void inTransaction(Connection& c, Fn&& fn) {
    inTransaction(c, TransactionOptions{}, std::forward<Fn>(fn));
}

// Runs `fn` in a transaction that waits up to `seconds` for rows another
// transaction holds. A holder that commits during the wait leaves a
// conflict on the row it changed: `fn` then runs again, on what the holder
// committed, within what is left of the wait. Past the wait the lock
// conflict is thrown. `fn` must be safe to run again (plain statements,
// not dataset edits).
template <class Fn>
void inWaitingTransaction(Connection& c, int seconds, Fn&& fn) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point until = Clock::now() + std::chrono::seconds(seconds);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::seconds>(until - Clock::now()).count();
        TransactionOptions options;
        options.lockTimeoutSeconds = std::max(1, int(left));
        try {
            inTransaction(c, options, fn);
            return;
        } catch (const Error& e) {
            if (!e.isLockConflict() || Clock::now() >= until) throw;
        }
    }
}

}  // namespace db
