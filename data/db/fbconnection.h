#pragma once
// A Firebird 3 database through the client library (ibase.h).
//
// Target forms:
//  - a local file ("/srv/till/POS.gdb", "POS.gdb", or a Windows name such as
//    "C:\till\POS.gdb" mapped by platform::mapLocalPath) -> the embedded engine,
//    attached as SYSDBA (no password check, SQL privileges of SYSDBA);
//  - "host:path" or "host/port:path" -> a Firebird server, with the given user
//    and password; the path is the server's and is passed on unchanged.
//
// Transactions are read committed, record version, no wait, read-write: a row
// held by another transaction fails at once (Error::isLockConflict()) instead
// of waiting. Outside begin()/commit() every statement runs in a transaction of
// its own, committed when the statement is done (a select when fetch() reaches
// the end, on reset() or when the statement is destroyed). A statement
// executed while an explicit transaction runs uses that transaction.
//
// Values: exact numerics with a scale (NUMERIC/DECIMAL) travel as Money,
// rescaled exactly to 4 decimals (more decimals round half to even); without a
// scale as Int. CHAR is trimmed of trailing blanks; text with the OCTETS
// character set comes back as Blob. Text blobs (sub_type 1) come back as Text,
// other blobs as Blob. BOOLEAN comes back as Int 0/1. Timestamps are wall-clock
// times (QDateTime in local time, no time-zone conversion).
//
// SQL is passed to the engine unchanged: parameters are "?" only, and
// PSQL bodies with ":name" run as written.

#include <QString>
#include <memory>
#include <mutex>

#include "data/db/connection.h"

namespace db {

class FbConnection : public Connection {
public:
    explicit FbConnection(QString target, QString user = QStringLiteral("SYSDBA"),
                          QString password = QStringLiteral("masterkey"));
    ~FbConnection() override;
    FbConnection(const FbConnection&) = delete;
    FbConnection& operator=(const FbConnection&) = delete;

    // Creates a database (SQL dialect 3, page size 8192, default character set
    // UTF8). Fails when the file already exists.
    static void createDatabase(const QString& target, const QString& user = QStringLiteral("SYSDBA"),
                               const QString& password = QStringLiteral("masterkey"));

    // How a target is reached: `remote` for a server, and the name handed to
    // the client library (an absolute path for the embedded engine).
    struct Location {
        bool remote = false;
        QString attachName;
    };
    static Location locate(const QString& target);

    // Seconds a server may take to accept and answer an attach (default 5).
    // Past it, open() fails naming the address that did not answer.
    void setConnectTimeout(int seconds) { connectTimeout_ = seconds; }
    int connectTimeout() const { return connectTimeout_; }

    // A new connection to the same database with the same account, not yet open: work run on
    // a thread of its own gets an attachment of its own.
    std::unique_ptr<FbConnection> twin() const;

    // Asks the engine to stop what this attachment is running now (a statement, a fetch): the
    // call in progress fails with the engine's "operation was cancelled". Safe to call from
    // any thread while another uses the connection; does nothing when it is closed.
    void cancelOperation();

    QString databaseName() const override { return target_; }
    bool isOpen() const override;
    void open() override;
    // Rolls back an open transaction, ends the statements' own transactions and
    // detaches; never throws. Statements stay valid objects and prepare again
    // after open().
    void close() override;

    using Connection::begin;
    void begin(const TransactionOptions& options) override;
    void commit() override;
    // Without a transaction this does nothing.
    void rollback() override;
    bool inTransaction() const override;

    std::unique_ptr<Statement> prepare(const QString& sql) override;

    // The name is upper-cased, as the engine stores unquoted names.
    std::vector<ColumnInfo> tableColumns(const QString& table) override;
    bool tableExists(const QString& table) override;

    struct Shared;  // state shared with the statements, which may outlive the connection

private:
    QString target_;
    QString user_;
    QString password_;
    int connectTimeout_ = 5;
    std::shared_ptr<Shared> shared_;
    // The attachment cancelOperation() reaches; set once attached, cleared before the detach.
    std::mutex cancelMutex_;
    unsigned int cancelHandle_ = 0;
};

}  // namespace db
