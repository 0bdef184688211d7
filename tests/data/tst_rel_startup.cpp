// Start-up under faults: a database server that accepts and never answers,
// the reasons of failed start-ups, and the server password of till.conf.

#include <QElapsedTimer>
#include <QtTest>
#include <chrono>
#include <thread>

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

// Truncate replaces any file already in the till folder. A failed open records the failure but
// returns from this helper only, so the caller carries on.
void writeFile(const QString& path, const QByteArray& text) {
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    f.write(text);
}

// A TCP port on 127.0.0.1 that accepts connections (the kernel completes
// them) and never answers: nothing reads from it.
class SilentPort {
public:
    // The zeroed sin_port lets the kernel pick a free port, and getsockname reads that port back.
    // If any step fails, port_ stays 0, which the test rejects. The backlog lets connections
    // complete without ever being accepted.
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
    // Static, so the mount namespace is unshared only once per process. Later calls bind-mount
    // inside the same private namespace.
    static bool privateNamespace = false;
    if (!privateNamespace) {
        if (::unshare(CLONE_NEWNS) != 0) return false;
        // Keep the mounts of this process out of the rest of the system.
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return false;
        privateNamespace = true;
    }
    const QByteArray path = QFile::encodeName(folder);
    // The folder is bind-mounted onto itself first, because a bind mount cannot be made read-only
    // in the same call. A second remount then adds MS_RDONLY.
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
        // The host/port form written into ip2.txt. The failure text must repeat this address word
        // for word.
        const QString address = QStringLiteral("127.0.0.1/%1").arg(silent.port());
        writeFile(till.file("ip2.txt"), (address + ":/srv/pos.gdb\r\n").toUtf8());
        // A one-second connect_timeout. The 15 s limit below shows that this setting, not some
        // longer wait, ended the attempt.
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

    // Each row gives the damage to apply, the till file whose path must appear below the heading,
    // and the error text expected next to it.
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
        // Sixteen KiB of 'x' is no SQLite header, so opening the local user table must report that
        // the file is not a database.
        if (cause == "corrupt") writeFile(till.file("user_.db"), QByteArray(16384, 'x'));
        if (cause == "missing") QVERIFY(QFile::remove(till.file("POSLUMERIA.gdb")));
        if (cause == "config") writeFile(till.file("till.conf"), "connect_timeout = soon\n");
        // The read-only case needs unshare and mount rights. Without them it is skipped instead of
        // failing.
        if (cause == "read-only" && !mountReadOnly(till.path()))
            QSKIP("this system does not allow a read-only bind mount here");

        ScriptedDialogs dlg;
        dlg.ok("keypad", "1234");
        {
            Tposmodule m;
            QCOMPARE(m.DataModuleCreate(), Tposmodule::StartResult::Failed);
        }
        // The bind mount is detached here so the folder is writable again for the checks and for
        // TillTestFolder's clean-up.
        if (cause == "read-only") ::umount2(QFile::encodeName(till.path()).constData(), MNT_DETACH);
        QCOMPARE(dlg.messages().size(), 1);
        const QString shown = dlg.messages()[0];
        QVERIFY2(shown.startsWith(kFailure + "\n"), qPrintable(shown));
        // Only the text after the heading and its newline is searched, so the file path and the
        // error must be in the reason, not in the heading.
        const QString below = shown.mid(kFailure.size() + 1);
        QVERIFY2(below.contains(till.file(file)) && below.contains(error), qPrintable(shown));
    }

    // Tills started together all write the day header: a till whose start
    // meets another's write waits for it and starts; one held past every
    // wait says in words that another till is busy, and does not send the
    // user to database maintenance.
    void dayHeaderHeldByAnotherTill_data() {
        QTest::addColumn<bool>("released");
        QTest::newRow("committed within the wait") << true;
        QTest::newRow("held throughout") << false;
    }
    void dayHeaderHeldByAnotherTill() {
        QFETCH(bool, released);
        TillTestFolder till;
        db::FbConnection other(till.file("POSLUMERIA.gdb"));
        other.open();
        // The header row is written first. The update inside begin() then holds a lock on it that
        // the start-up's own header write runs into.
        other.exec(QStringLiteral("INSERT INTO INVOICE (ID, FDATE) VALUES ('SI1', CURRENT_DATE)"));
        other.begin();
        // exec returns the count of rows changed; 1 confirms that the header row is really held.
        QCOMPARE(other.exec(QStringLiteral("UPDATE INVOICE SET USER_ = 'Other till'")), int64_t(1));
        std::thread holder;
        if (released)
            holder = std::thread([&] {
                std::this_thread::sleep_for(std::chrono::milliseconds(800));
                other.commit();
            });

        ScriptedDialogs dlg;
        dlg.ok("keypad", "1234");
        Tposmodule m;
        const Tposmodule::StartResult result = m.DataModuleCreate();
        // Joined before any check, so the other connection is never used by two threads at once.
        if (holder.joinable()) holder.join();
        if (released) {
            QVERIFY2(result == Tposmodule::StartResult::Ready, qPrintable(dlg.messages().join('|')));
            QVERIFY(dlg.messages().isEmpty());
            // The header's user ends up as the logged-in one. So the start-up's write came after
            // the other till's commit and was not lost.
            QCOMPARE(m.pos().scalar(QStringLiteral("SELECT USER_ FROM INVOICE")).toString(),
                     m.CurrentUserName);
            return;
        }
        // Rolled back before the checks, so a failing check does not leave the row locked while
        // the test ends.
        other.rollback();
        QCOMPARE(result, Tposmodule::StartResult::Failed);
        QCOMPARE(dlg.messages().size(), 1);
        const QString shown = dlg.messages()[0];
        // A held header must be reported with the lock-conflict text alone: no maintenance heading
        // and no mention of a deadlock.
        QVERIFY2(shown.contains(db::lockConflictMessage()) && !shown.contains(kFailure) &&
                     !shown.contains("deadlock"),
                 qPrintable(shown));
    }

    // The server password comes from till.conf.
    void serverPasswordFromTillConf() {
        TillTestFolder till;
        FbTestServer server;
        // The server takes only this non-default password, so the first start-up, which has no
        // till.conf entry, must fail to attach.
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
        // With database_password in till.conf, the same server now accepts the till, and the
        // module reports the password it used.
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
