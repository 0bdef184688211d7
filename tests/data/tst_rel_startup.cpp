// Start-up under faults: a database server that accepts and never answers,
// the reasons of failed start-ups, and the server password of till.conf.

#include <QElapsedTimer>
#include <QtTest>

#include "data/db/fbconnection.h"
#include "data/p_posmodule.h"
#include "fbserver.h"
#include "platform/paths.h"
#include "scripteddialogs.h"
#include "testenv.h"
#include "tilltestfolder.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

const QString kFailure = QStringLiteral("Execute Upgrade to 2018 && Database maintenance");

void writeFile(const QString& path, const QByteArray& text) {
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    f.write(text);
}

// A TCP port on 127.0.0.1 that accepts connections (the kernel completes
// them) and never answers: nothing reads from it.
class SilentPort {
public:
    SilentPort() {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&a), len) != 0 || ::listen(fd_, 16) != 0 ||
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len) != 0)
            return;
        port_ = ntohs(a.sin_port);
    }
    ~SilentPort() {
        if (fd_ >= 0) ::close(fd_);
    }
    int port() const { return port_; }

private:
    int fd_ = -1;
    int port_ = 0;
};

// Makes `folder` read-only for everybody, root included: a read-only bind
// mount in a mount namespace of this process alone. False when the system
// does not allow it.
bool mountReadOnly(const QString& folder) {
    static bool privateNamespace = false;
    if (!privateNamespace) {
        if (::unshare(CLONE_NEWNS) != 0) return false;
        // Keep the mounts of this process out of the rest of the system.
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return false;
        privateNamespace = true;
    }
    const QByteArray path = QFile::encodeName(folder);
    if (::mount(path.constData(), path.constData(), nullptr, MS_BIND, nullptr) != 0) return false;
    if (::mount(nullptr, path.constData(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) != 0) {
        ::umount2(path.constData(), MNT_DETACH);
        return false;
    }
    return true;
}

}  // namespace

class TestStartUpFaults : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { initTestEnvironment(); }

    // A server that accepts the connection and never answers: the start-up
    // fails after till.conf's connect_timeout and names the address.
    void silentServerTimesOut() {
        TillTestFolder till;
        SilentPort silent;
        QVERIFY(silent.port() > 0);
        const QString address = QStringLiteral("127.0.0.1/%1").arg(silent.port());
        writeFile(till.file("ip2.txt"), (address + ":/srv/pos.gdb\r\n").toUtf8());
        writeFile(till.file("till.conf"), "# faster than the default\nconnect_timeout = 1\n");

        ScriptedDialogs dlg;
        dlg.ok("keypad", "1234");
        Tposmodule m;
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(m.DataModuleCreate(), Tposmodule::StartResult::Failed);
        QVERIFY2(clock.elapsed() < 15000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(m.connectTimeout(), 1);
        QCOMPARE(dlg.messages().size(), 1);
        const QString shown = dlg.messages()[0];
        QVERIFY2(shown.startsWith(kFailure + "\n"), qPrintable(shown));
        QVERIFY2(shown.contains(address) && shown.contains("did not answer within 1 s"), qPrintable(shown));
    }

    void startFailureShowsFileAndError_data() {
        QTest::addColumn<QString>("cause");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("error");
        QTest::newRow("corrupt local table") << "corrupt"
                                             << "user_.db"
                                             << "file is not a database";
        QTest::newRow("read-only folder") << "read-only"
                                          << "POSLUMERIA.gdb"
                                          << "no permission for read-write access";
        QTest::newRow("missing database") << "missing"
                                          << "POSLUMERIA.gdb"
                                          << "No such file or directory";
        QTest::newRow("bad till.conf") << "config"
                                       << "till.conf"
                                       << "connect_timeout must be";
    }
    void startFailureShowsFileAndError() {
        QFETCH(QString, cause);
        QFETCH(QString, file);
        QFETCH(QString, error);
        TillTestFolder till;
        if (cause == "corrupt") writeFile(till.file("user_.db"), QByteArray(16384, 'x'));
        if (cause == "missing") QVERIFY(QFile::remove(till.file("POSLUMERIA.gdb")));
        if (cause == "config") writeFile(till.file("till.conf"), "connect_timeout = soon\n");
        if (cause == "read-only" && !mountReadOnly(till.path()))
            QSKIP("this system does not allow a read-only bind mount here");

        ScriptedDialogs dlg;
        dlg.ok("keypad", "1234");
        {
            Tposmodule m;
            QCOMPARE(m.DataModuleCreate(), Tposmodule::StartResult::Failed);
        }
        if (cause == "read-only") ::umount2(QFile::encodeName(till.path()).constData(), MNT_DETACH);
        QCOMPARE(dlg.messages().size(), 1);
        const QString shown = dlg.messages()[0];
        QVERIFY2(shown.startsWith(kFailure + "\n"), qPrintable(shown));
        const QString below = shown.mid(kFailure.size() + 1);
        QVERIFY2(below.contains(till.file(file)) && below.contains(error), qPrintable(shown));
    }

    // The server password comes from till.conf.
    void serverPasswordFromTillConf() {
        TillTestFolder till;
        FbTestServer server;
        server.setPassword(QStringLiteral("Sh0p-only"));
        QVERIFY2(server.start(), qPrintable(server.errorString()));
        QTemporaryDir shared;
        const QString file = shared.filePath("shop.fdb");
        QVERIFY(QFile::copy(till.file("POSLUMERIA.gdb"), file));
        writeFile(till.file("ip2.txt"), server.connectionString(file).toUtf8() + "\r\n");
        {
            // The default password is refused by this server.
            ScriptedDialogs dlg;
            dlg.ok("keypad", "1234");
            Tposmodule m;
            QCOMPARE(m.DataModuleCreate(), Tposmodule::StartResult::Failed);
        }
        writeFile(till.file("till.conf"), "database_password = Sh0p-only\n");
        ScriptedDialogs dlg;
        dlg.ok("keypad", "1234");
        Tposmodule m;
        QCOMPARE(m.DataModuleCreate(), Tposmodule::StartResult::Ready);
        QCOMPARE(m.databasePassword(), QString("Sh0p-only"));
    }
};

QTEST_GUILESS_MAIN(TestStartUpFaults)
#include "tst_rel_startup.moc"
