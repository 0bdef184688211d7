#pragma once
// A private Firebird server for tests: its own folder, configuration,
// security database and port, listening on 127.0.0.1 only.
//
//     FbTestServer server;
//     QVERIFY2(server.start(), qPrintable(server.errorString()));
//     db::FbConnection c(server.connectionString(dir.filePath("x.fdb")), server.user(), server.password());
//
// The server runs as the current user with FIREBIRD and FIREBIRD_LOCK pointing
// into its folder, so it shares nothing with a system server or with the
// embedded engine of the test process. The destructor stops it (SIGTERM, and
// SIGKILL when it has not ended after 2 s) and removes the folder.

#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <memory>

class FbTestServer {
public:
    FbTestServer();
    ~FbTestServer();
    FbTestServer(const FbTestServer&) = delete;
    FbTestServer& operator=(const FbTestServer&) = delete;

    // Creates the folder and the security database, starts the server and
    // waits until it accepts connections. False (see errorString()) when any
    // step fails.
    bool start();
    void stop();
    bool isRunning() const;
    QString errorString() const { return error_; }

    int port() const { return port_; }
    QString user() const { return QStringLiteral("SYSDBA"); }
    QString password() const { return password_; }
    // The SYSDBA password to create the server with (before start(); default: random).
    void setPassword(const QString& p) { password_ = p; }
    QString folder() const { return dir_.path(); }
    // "127.0.0.1/<port>:<absolute path>"
    QString connectionString(const QString& path) const;

private:
    bool fail(const QString& message);
    bool createSecurityDatabase();
    bool waitForPort();

    QTemporaryDir dir_;
    QString password_;
    bool securityReady_ = false;
    int port_ = 0;
    std::unique_ptr<QProcess> process_;
    QString error_;
};
