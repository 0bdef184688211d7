/*
 * Runs a throwaway cupsd for tests. start() checks that the needed tools exist and writes
 * cupsd.conf and cups-files.conf into the temporary folder, so spool, cache, state and logs all
 * stay inside it. It then launches cupsd in the foreground on a free loopback port and polls until
 * that port answers. On success it points both CUPS_SERVER and this process's CUPS client calls at
 * that address, so addQueue, reject and jobCount belong after a successful start(). Failures leave
 * their message in error_, and the destructor stops cupsd, escalating to kill.
 */
#include "cupsserver.h"

#include <arpa/inet.h>
#include <cups/cups.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

namespace {

// Binding to port 0 lets the kernel pick an unused loopback port, which getsockname reads back.
// The socket is closed before cupsd binds, so the port is only known to be free at this moment.
// Returns 0 when bind or getsockname fails.
int freePort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), len) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    ::close(fd);
    return port;
}

bool answers(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(quint16(port));
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(fd);
    return ok;
}

bool writeFile(const QString& path, const QString& text) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(text.toUtf8()) >= 0;
}

}  // namespace

// Nothing is done when cupsd never started or has already exited. Otherwise terminate asks it to
// stop, kill follows after 5 s, and the last wait reaps the process.
CupsServer::~CupsServer() {
    if (cupsd_.state() == QProcess::NotRunning) return;
    cupsd_.terminate();
    if (!cupsd_.waitForFinished(5000)) cupsd_.kill();
    cupsd_.waitForFinished();
}

bool CupsServer::start() {
    for (const char* tool : {"/usr/sbin/cupsd", "/usr/sbin/lpadmin", "/usr/sbin/cupsreject"}) {
        if (!QFile::exists(QString::fromLatin1(tool))) {
            error_ =
                QStringLiteral("%1 is missing: run scripts/install-deps.sh").arg(QString::fromLatin1(tool));
            return false;
        }
    }
    if (!dir_.isValid()) {
        error_ = QStringLiteral("no temporary folder");
        return false;
    }
    // cups-files.conf below names each of these subfolders, so they must exist before cupsd reads
    // it.
    for (const char* sub : {"etc", "spool", "cache", "state", "tmp", "log"})
        QDir().mkpath(dir_.filePath(QString::fromLatin1(sub)));
    const int port = freePort();
    const bool written =
        writeFile(
            dir_.filePath("cupsd.conf"),
            QStringLiteral("Listen 127.0.0.1:%1\nLogLevel warn\nWebInterface No\nBrowsing Off\n"
                           "DefaultAuthType None\n<Location />\n  Order allow,deny\n  Allow all\n"
                           "</Location>\n<Location /admin>\n  Order allow,deny\n  Allow all\n</Location>\n"
                           "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n")
                .arg(port)) &&
        writeFile(dir_.filePath("cups-files.conf"),
                  QStringLiteral("ServerRoot %1/etc\nRequestRoot %1/spool\nCacheDir %1/cache\n"
                                 "StateDir %1/state\nTempDir %1/tmp\nAccessLog %1/log/access_log\n"
                                 "ErrorLog %1/log/error_log\nPageLog %1/log/page_log\n")
                      .arg(dir_.path()));
    // Both a nonzero port and both files are required; any of the three failing gives the same
    // message.
    if (port <= 0 || !written) {
        error_ = QStringLiteral("cupsd cannot be configured");
        return false;
    }
    // -f keeps cupsd in the foreground so that this QProcess owns it and the destructor can stop
    // it; -c and -s point at the two files written above.
    cupsd_.start(QStringLiteral("/usr/sbin/cupsd"),
                 {"-f", "-c", dir_.filePath("cupsd.conf"), "-s", dir_.filePath("cups-files.conf")});
    if (!cupsd_.waitForStarted()) {
        error_ = cupsd_.errorString();
        return false;
    }
    // Polls every 50 ms for up to 10 s and stops early when cupsd exits, for example on a
    // configuration it rejects; its stderr then goes into error_.
    QElapsedTimer clock;
    clock.start();
    while (!answers(port) && cupsd_.state() == QProcess::Running && clock.elapsed() < 10000)
        QThread::msleep(50);
    if (!answers(port)) {
        error_ = QStringLiteral("cupsd did not start: ") + QString::fromUtf8(cupsd_.readAllStandardError());
        return false;
    }
    // The environment variable reaches the tools started later, such as lpadmin; cupsSetServer
    // sets the server for this process's own CUPS calls, such as cupsGetJobs2 in jobCount.
    server_ = QStringLiteral("127.0.0.1:%1").arg(port);
    qputenv("CUPS_SERVER", server_.toUtf8());
    cupsSetServer(server_.toUtf8().constData());
    return true;
}

// -E enables the queue and lets it accept jobs; -m raw installs it without a driver.
bool CupsServer::addQueue(const QString& name) {
    return run(QStringLiteral("/usr/sbin/lpadmin"),
               {"-h", server_, "-p", name, "-E", "-v", "ipp://127.0.0.1:9/ipp/print", "-m", "raw"});
}

bool CupsServer::reject(const QString& name) {
    return run(QStringLiteral("/usr/sbin/cupsreject"), {"-h", server_, name});
}

// Asks the server set by cupsSetServer for every job of the queue, completed or not. The list is
// freed at once because only the count n is returned.
int CupsServer::jobCount(const QString& queue) const {
    cups_job_t* jobs = nullptr;
    const int n = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, queue.toUtf8().constData(), 0, CUPS_WHICHJOBS_ALL);
    cupsFreeJobs(n, jobs);
    return n;
}

// Waits at most 20 s. A tool that times out, fails to start or exits nonzero records its stderr in
// error_ and makes the call return false.
bool CupsServer::run(const QString& tool, const QStringList& args) {
    QProcess p;
    p.start(tool, args);
    if (!p.waitForFinished(20000) || p.exitCode() != 0) {
        error_ = tool + QStringLiteral(": ") + QString::fromUtf8(p.readAllStandardError());
        return false;
    }
    return true;
}
