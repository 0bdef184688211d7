#pragma once
// A local table file through SQLite.
//
// The file is created when missing. When the exact name is missing but the
// folder holds the same name in other letter case ("USER_.db" for "user_.db"),
// that file is opened.
//
// Values come back by storage class (INTEGER -> Int, REAL -> Double, TEXT ->
// Text, BLOB -> Blob, NULL -> Null), except where the column's declared type
// says more:
//  - NUMERIC(p,s) / DECIMAL(p,s) with s > 0, MONEY, CURRENCY -> Money.
//    Money is bound as its exact decimal text ("12.5", "-0.0001"). SQLite's
//    numeric affinity then keeps it as INTEGER when whole and as REAL
//    otherwise, so SQL arithmetic, SUM() and comparisons with literals work;
//    reading rounds to 4 decimals, half to even, which gives back the exact
//    value for up to 15 significant digits (|value| < 100,000,000,000 with 4
//    decimals). A column declared as text keeps the exact text at any size.
//  - DATE, TIME, TIMESTAMP / DATETIME -> Date, Time, Timestamp, stored as ISO
//    text ("2024-02-29", "13:05:00", "2024-02-29 13:05:00.250").
// Dates and times are bound as that ISO text whatever the column.
//
// Transactions: begin() is BEGIN IMMEDIATE, and the busy timeout is 0, so a
// file locked by another connection fails at once (Error::isLockConflict())
// instead of waiting. Outside begin() every statement commits by itself.
//
// Errors carry SQLite's extended result code as engineCode(); sqlcode() is 0.

#include <QString>
#include <memory>

#include "data/db/connection.h"

namespace db {

class SqliteConnection : public Connection {
public:
    explicit SqliteConnection(QString path);
    ~SqliteConnection() override;
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;

    // The path as given; fileName() is the file actually opened.
    QString databaseName() const override { return path_; }
    QString fileName() const;
    bool isOpen() const override;
    void open() override;
    // Rolls back an open transaction and closes the file. Statements stay valid
    // objects and prepare again after open().
    void close() override;

    using Connection::begin;
    void begin(const TransactionOptions& options) override;
    void commit() override;
    // Without a transaction this does nothing.
    void rollback() override;
    bool inTransaction() const override;

    std::unique_ptr<Statement> prepare(const QString& sql) override;

    // Table names match without regard to case.
    std::vector<ColumnInfo> tableColumns(const QString& table) override;
    bool tableExists(const QString& table) override;

    struct Shared;  // state shared with the statements, which may outlive the connection

private:
    QString path_;
    std::shared_ptr<Shared> shared_;
};

}  // namespace db
