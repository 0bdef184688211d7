/*
 * Runs a private Firebird server for tests. The first start() of an object writes a firebird.conf
 * that names a security database in the temporary folder, then creates that database through
 * embedded isql with SYSDBA and the password. Then, for up to five attempts, it picks a free
 * loopback port, rewrites firebird.conf with that port, launches the server with FIREBIRD and
 * FIREBIRD_LOCK pointing at the folder, and waits until the port accepts. stop() ends the process
 * and is also what the destructor does; connectionString builds remote paths against the chosen
 * port. Every failure stores its message through fail().
 */
#include "fbserver.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QThread>

namespace {

// Looks in the given folders first, then falls back to a PATH search; an empty result means the
// program was not found.
QString findProgram(const QString& name, const QStringList& folders) {
    for (const QString& folder : folders) {
        const QString path = folder + u'/' + name;
        if (QFileInfo(path).isExecutable()) return path;
    }
    return QStandardPaths::findExecutable(name);
}

// A port nobody listens on now. Another program may take it before the server
// does; start() then tries again with another.
int freePort() {
    // Returns 0 on any socket failure, and start() then skips that attempt.
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    if (s < 0) return 0;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    socklen_t len = sizeof a;
    int port = 0;
    if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    ::close(s);
    // A port of 3050 also counts as none, so start() draws another.
    return port == 3050 ? 0 : port;
}

bool accepts(int port) {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    if (s < 0) return false;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(quint16(port));
    const bool ok = ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(s);
    return ok;
}

// Wraps s in single quotes for the SQL script and doubles any quote inside, so it's becomes
// 'it''s'.
QString quoted(const QString& s) {
    return u'\'' + QString(s).replace(u'\'', QStringLiteral("''")) + u'\'';
}

// Draws 16 characters from alphabet. The bound is sizeof minus one so that the terminating NUL is
// never picked.
QString randomPassword() {
    static const char alphabet[] = "abcdefghijkmnopqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    QString p;
    for (int i = 0; i < 16; ++i)
        p += QLatin1Char(alphabet[QRandomGenerator::global()->bounded(int(sizeof alphabet) - 1)]);
    return p;
}

// Both isql and the server get this environment, so they share the same folder and lock directory.
// ISC_USER and ISC_PASSWORD are removed so the caller's credentials never reach them.
QProcessEnvironment serverEnvironment(const QString& folder) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("FIREBIRD"), folder);
    env.insert(QStringLiteral("FIREBIRD_LOCK"), folder + QStringLiteral("/lock"));
    env.remove(QStringLiteral("ISC_USER"));
    env.remove(QStringLiteral("ISC_PASSWORD"));
    return env;
}

}  // namespace

FbTestServer::FbTestServer() : dir_(QDir::tempPath() + QStringLiteral("/till-fbserver-XXXXXX")) {}

FbTestServer::~FbTestServer() {
    stop();
}

// Returns false so that callers can write return fail(...).
bool FbTestServer::fail(const QString& message) {
    error_ = message;
    return false;
}

bool FbTestServer::createSecurityDatabase() {
    // isql runs embedded with the server's FIREBIRD folder, so CREATE USER
    // writes to this security database and never to the system's.
    const QString isql = findProgram(QStringLiteral("isql-fb"), {QStringLiteral("/usr/bin")});
    if (isql.isEmpty()) return fail(QStringLiteral("isql-fb not found (package firebird3.0-utils)"));
    const QString security = dir_.filePath(QStringLiteral("security.fdb"));
    // The security path and the password both pass through quoted(), so a quote inside them cannot
    // end the SQL literal.
    const QString script = QStringLiteral(
                               "CREATE DATABASE %1 USER 'SYSDBA';\n"
                               "CREATE USER SYSDBA PASSWORD %2 USING PLUGIN Srp;\n"
                               "COMMIT;\n")
                               .arg(quoted(security), quoted(password_));
    QProcess p;
    p.setProcessEnvironment(serverEnvironment(dir_.path()));
    // Merged channels put isql's error text into readAll() for the failure message.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(isql, {QStringLiteral("-q"), QStringLiteral("-b")});
    if (!p.waitForStarted()) return fail(QStringLiteral("Cannot run %1: %2").arg(isql, p.errorString()));
    // The script goes in on stdin; closing the write channel gives isql end of input so it can
    // exit.
    p.write(script.toUtf8());
    p.closeWriteChannel();
    // Success needs a normal exit with code 0 and the database file actually present on disk.
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0 ||
        !QFileInfo::exists(security))
        return fail(QStringLiteral("Cannot create the security database: %1")
                        .arg(QString::fromLocal8Bit(p.readAll())));
    return true;
}

// Checks up to 300 times with a wait of up to 50 ms each, about 15 s in all. It gives up at once
// when the server process stops running. waitForFinished(50) serves as the pause and returns early
// if the process ends.
bool FbTestServer::waitForPort() {
    for (int i = 0; i < 300; ++i) {
        if (process_->state() != QProcess::Running) return false;
        if (accepts(port_)) return true;
        process_->waitForFinished(50);
    }
    return false;
}

bool FbTestServer::start() {
    // Calling start() again on a running server changes nothing and keeps its port.
    if (isRunning()) return true;
    if (!dir_.isValid())
        return fail(QStringLiteral("Cannot create a temporary folder: %1").arg(dir_.errorString()));
    const QString server = findProgram(QStringLiteral("firebird"), {QStringLiteral("/usr/sbin")});
    if (server.isEmpty())
        return fail(QStringLiteral("The Firebird server is not installed (package firebird3.0-server)"));
    QDir().mkpath(dir_.filePath(QStringLiteral("lock")));

    // The security database is made only once per object; a start() after stop() reuses it and the
    // same password.
    if (!securityReady_) {
        if (password_.isEmpty()) password_ = randomPassword();
        // The configuration must name the security database before isql uses it.
        QFile conf(dir_.filePath(QStringLiteral("firebird.conf")));
        if (!conf.open(QIODevice::WriteOnly) ||
            conf.write(QStringLiteral("SecurityDatabase = %1\n")
                           .arg(dir_.filePath(QStringLiteral("security.fdb")))
                           .toUtf8()) < 0)
            return fail(QStringLiteral("Cannot write %1").arg(conf.fileName()));
        conf.close();
        if (!createSecurityDatabase()) return false;
        securityReady_ = true;
    }

    QString output;
    // Another program may take the port between freePort and the server's bind, so up to five
    // ports are tried. A zero port skips its attempt.
    for (int attempt = 0; attempt < 5; ++attempt) {
        port_ = freePort();
        if (!port_) continue;
        // Truncate replaces the earlier file, keeping the SecurityDatabase line while adding this
        // attempt's port.
        QFile conf(dir_.filePath(QStringLiteral("firebird.conf")));
        if (!conf.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return fail(QStringLiteral("Cannot write %1").arg(conf.fileName()));
        conf.write(QStringLiteral("RemoteBindAddress = 127.0.0.1\n"
                                  "RemoteServicePort = %1\n"
                                  "SecurityDatabase = %2\n")
                       .arg(port_)
                       .arg(dir_.filePath(QStringLiteral("security.fdb")))
                       .toUtf8());
        conf.close();

        process_ = std::make_unique<QProcess>();
        process_->setProcessEnvironment(serverEnvironment(dir_.path()));
        process_->setProcessChannelMode(QProcess::MergedChannels);
        process_->setWorkingDirectory(dir_.path());
        process_->start(server, {});
        if (!process_->waitForStarted())
            return fail(QStringLiteral("Cannot run %1: %2").arg(server, process_->errorString()));
        // error_ is cleared on success so that errorString() no longer shows an earlier failed
        // attempt.
        if (waitForPort()) {
            error_.clear();
            return true;
        }
        // The output is read before stop() resets process_; only the last attempt's output reaches
        // the final message.
        output = QString::fromLocal8Bit(process_->readAll());
        stop();
    }
    return fail(QStringLiteral("The Firebird server did not start: %1").arg(output));
}

void FbTestServer::stop() {
    if (!process_) return;
    if (process_->state() != QProcess::NotRunning) {
        // SIGTERM ends the server in about 0.1 s, but Firebird 3.0.11 now and then
        // (in some 2 of 10 runs, with or without clients before) hangs in its
        // shutdown for good; then it is killed. Test databases are thrown away.
        process_->terminate();
        if (!process_->waitForFinished(2000)) {
            process_->kill();
            process_->waitForFinished(5000);
        }
    }
    // Dropping the process makes isRunning() false and lets start() run again.
    process_.reset();
}

bool FbTestServer::isRunning() const {
    return process_ && process_->state() == QProcess::Running;
}

QString FbTestServer::connectionString(const QString& path) const {
    return QStringLiteral("127.0.0.1/%1:%2").arg(port_).arg(QFileInfo(path).absoluteFilePath());
}
