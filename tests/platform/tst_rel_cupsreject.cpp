// A CUPS queue that refuses jobs: the print fails, naming the printer and
// CUPS's answer, instead of passing for done. Runs its own cupsd on
// 127.0.0.1 with a private configuration. The queues use the ipp backend,
// which comes with cupsd itself; nothing listens at their address, and no
// job needs to reach a device for these checks.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "platform/report/printer.h"

namespace {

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

void writeFile(const QString& path, const QString& text) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(text.toUtf8());
}

report::PreparedReport receipt() {
    report::PreparedReport r;
    report::PreparedPage page;
    page.width = 80;
    page.height = 120;
    report::DrawOp text;
    text.rect = QRectF(5, 5, 70, 10);
    text.text = QStringLiteral("Take Away  13.00");
    page.ops.push_back(text);
    r.pages.push_back(page);
    return r;
}

}  // namespace

class TestCupsReject : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        for (const char* tool : {"/usr/sbin/cupsd", "/usr/sbin/lpadmin", "/usr/sbin/cupsreject"})
            QVERIFY2(QFile::exists(QString::fromLatin1(tool)),
                     qPrintable(QStringLiteral("%1 is missing: run scripts/install-deps.sh").arg(tool)));
        QVERIFY(dir_.isValid());
        for (const char* sub : {"etc", "spool", "cache", "state", "tmp", "log"})
            QVERIFY(QDir().mkpath(dir_.filePath(QString::fromLatin1(sub))));
        port_ = freePort();
        QVERIFY(port_ > 0);
        writeFile(dir_.filePath("cupsd.conf"),
                  QStringLiteral("Listen 127.0.0.1:%1\n"
                                 "LogLevel warn\nWebInterface No\nBrowsing Off\n"
                                 "DefaultAuthType None\n"
                                 "<Location />\n  Order allow,deny\n  Allow all\n"
                                 "</Location>\n"
                                 "<Location /admin>\n  Order allow,deny\n"
                                 "  Allow all\n</Location>\n"
                                 "<Policy default>\n  <Limit All>\n"
                                 "    Order deny,allow\n  </Limit>\n</Policy>\n")
                      .arg(port_));
        writeFile(dir_.filePath("cups-files.conf"),
                  QStringLiteral("ServerRoot %1/etc\nRequestRoot %1/spool\nCacheDir %1/cache\n"
                                 "StateDir %1/state\nTempDir %1/tmp\nAccessLog %1/log/access_log\n"
                                 "ErrorLog %1/log/error_log\nPageLog %1/log/page_log\n")
                      .arg(dir_.path()));
        cupsd_.start(QStringLiteral("/usr/sbin/cupsd"),
                     {"-f", "-c", dir_.filePath("cupsd.conf"), "-s", dir_.filePath("cups-files.conf")});
        QVERIFY(cupsd_.waitForStarted());
        QElapsedTimer clock;
        clock.start();
        while (!answers(port_) && cupsd_.state() == QProcess::Running && clock.elapsed() < 10000)
            QTest::qWait(50);
        if (!answers(port_)) QSKIP(qPrintable("cupsd did not start here: " + cupsd_.readAllStandardError()));
        // This process and the tools talk to the private cupsd only.
        server_ = QStringLiteral("127.0.0.1:%1").arg(port_);
        qputenv("CUPS_SERVER", server_.toUtf8());
        for (const char* queue : {"TillReject", "TillAccept"})
            admin("/usr/sbin/lpadmin",
                  {"-h", server_, "-p", queue, "-E", "-v", "ipp://127.0.0.1:9/ipp/print", "-m", "raw"});
        admin("/usr/sbin/cupsreject", {"-h", server_, "TillReject"});
    }

    void cleanupTestCase() {
        if (cupsd_.state() == QProcess::NotRunning) return;
        cupsd_.terminate();
        if (!cupsd_.waitForFinished(5000)) cupsd_.kill();
        cupsd_.waitForFinished();
    }

    void refusedJobIsAFailedPrint() {
        const report::PrintResult r =
            report::printReport(receipt(), QStringLiteral("TillReject"), 1, "touchinv");
        QVERIFY(!r.ok);
        QCOMPARE(r.printer, QString("TillReject"));
        QVERIFY2(r.error.contains("TillReject") && r.error.contains("not accepting jobs"),
                 qPrintable(r.error));
    }

    void acceptedJobIsDone() {
        const report::PrintResult r =
            report::printReport(receipt(), QStringLiteral("TillAccept"), 2, "orderchef");
        QVERIFY2(r.ok, qPrintable(r.error));
    }

    void unknownQueueIsNamed() {
        const report::PrintResult r =
            report::printReport(receipt(), QStringLiteral("NoSuchQueue"), 1, "touchinv");
        QVERIFY(!r.ok);
        QVERIFY2(r.error.contains("NoSuchQueue"), qPrintable(r.error));
    }

private:
    void admin(const char* tool, const QStringList& args) {
        QProcess p;
        p.start(QString::fromLatin1(tool), args);
        QVERIFY(p.waitForFinished(20000));
        QVERIFY2(p.exitCode() == 0, qPrintable(QString::fromLatin1(tool) + ": " + p.readAllStandardError()));
    }

    QTemporaryDir dir_;
    QProcess cupsd_;
    int port_ = 0;
    QString server_;
};

QTEST_MAIN(TestCupsReject)
#include "tst_rel_cupsreject.moc"
