/*
 * Checks the lock that stops a second copy of the till from running on the same folder: a second
 * guard in the same process, another process, a holder that is killed, and a folder that does not
 * exist. The test executable also plays the other process: `main` looks for "--lock-helper" and
 * then runs `lockHelper` instead of the suite, and `runHelper` reads its exit code back (0 held, 1
 * refused). `initTestCase` runs first and gives XDG_RUNTIME_DIR an owner-only temporary folder
 * when the environment has none.
 */
#include "platform/paths.h"
#include "platform/singleinstance.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>

using namespace platform;

// Run as "<test> --lock-helper <folder> [hold]" the program takes the lock like a second copy of
// the till would, prints "held" or "refused", and with "hold" keeps the lock until stdin closes.
static int lockHelper(const QString& folder, bool hold) {
    SingleInstance guard;
    if (!guard.tryAcquire(folder)) {
        std::puts("refused");
        return 1;
    }
    std::puts("held");
    // The flush lets the parent read "held" from the pipe while this process still blocks below;
    // otherwise the line could stay buffered until exit.
    std::fflush(stdout);
    if (hold) {
        // Reads stdin until EOF, so the lock is kept until the parent closes the pipe or kills the
        // process.
        while (std::getchar() != EOF) {
        }
    }
    return 0;
}

class tst_singleinstance : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void secondAcquireInSameFolderRefused();
    void otherProcessRefused();
    void lockOfDeadProcessIsTakenOver();
    void unwritableFolderRefused();

private:
    int runHelper(const QString& folder);

    // Becomes XDG_RUNTIME_DIR only when the environment has none; it lives as long as the test
    // object, so the folder stays for every test.
    QTemporaryDir runtime_;
};

void tst_singleinstance::initTestCase() {
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        QVERIFY(runtime_.isValid());
        // Owner-only permissions (read, write, execute) on the folder used as the runtime
        // directory.
        QFile::setPermissions(runtime_.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", runtime_.path().toLocal8Bit());
    }
}

int tst_singleinstance::runHelper(const QString& folder) {
    QProcess helper;
    helper.start(QCoreApplication::applicationFilePath(), {"--lock-helper", folder});
    // A helper that has not finished within 10 s gives -1, which matches neither 0 nor 1, so the
    // comparison fails instead of passing by chance.
    if (!helper.waitForFinished(10000)) return -1;
    return helper.exitCode();
}

void tst_singleinstance::secondAcquireInSameFolderRefused() {
    QTemporaryDir till, other;
    SingleInstance first;
    QVERIFY(first.tryAcquire(till.path()));
    QVERIFY(first.isHeld());
    // The lock file lies directly in the given folder, under kLockFileName.
    QCOMPARE(first.lockFilePath(), till.filePath(SingleInstance::kLockFileName));

    {
        SingleInstance second;
        QVERIFY(!second.tryAcquire(till.path()));
        QVERIFY(!second.isHeld());
        QVERIFY(second.errorString().contains(till.path()));

        // The working folder is reset to an empty string afterwards so the tests that follow do
        // not run with it set.
        setWorkingFolder(till.path());  // no folder given: the working folder
        QVERIFY(!second.tryAcquire());
        setWorkingFolder(QString());

        // A guard that was refused can still take a lock on another folder.
        QVERIFY(second.tryAcquire(other.path()));
    }  // destruction releases `other`
    SingleInstance third;
    // Succeeds only because destroying `second` released `other`.
    QVERIFY(third.tryAcquire(other.path()));

    first.release();
    // `third` already holds `other`, yet it can take `till` once `first` has released it.
    QVERIFY(third.tryAcquire(till.path()));
}

void tst_singleinstance::otherProcessRefused() {
    QTemporaryDir till;
    {
        SingleInstance guard;
        QVERIFY(guard.tryAcquire(till.path()));
        // While this process holds the lock, the helper process is refused and exits with 1; after
        // `guard` is destroyed it gets the lock and exits with 0.
        QCOMPARE(runHelper(till.path()), 1);
    }
    QCOMPARE(runHelper(till.path()), 0);
}

void tst_singleinstance::lockOfDeadProcessIsTakenOver() {
    QTemporaryDir till;
    QProcess holder;
    holder.start(QCoreApplication::applicationFilePath(), {"--lock-helper", till.path(), "hold"});
    // The helper's first output appears once it holds the lock, so the check below happens only
    // after that.
    QVERIFY(holder.waitForReadyRead(10000));
    QCOMPARE(holder.readAllStandardOutput().trimmed(), QByteArray("held"));

    SingleInstance guard;
    QVERIFY(!guard.tryAcquire(till.path()));

    holder.kill();  // dies without removing its lock file
    QVERIFY(holder.waitForFinished(10000));
    // The lock file is still on disk, so taking over the lock must not depend on the file having
    // been removed.
    QVERIFY(QFile::exists(till.filePath(SingleInstance::kLockFileName)));
    QVERIFY2(guard.tryAcquire(till.path()), qPrintable(guard.errorString()));
}

void tst_singleinstance::unwritableFolderRefused() {
    QTemporaryDir till;
    SingleInstance guard;
    // A folder that does not exist cannot hold the lock file, so acquiring fails and leaves an
    // error text.
    QVERIFY(!guard.tryAcquire(till.filePath("missing/folder")));
    QVERIFY(!guard.errorString().isEmpty());
    QVERIFY(!guard.isHeld());
}

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // `args.value(3)` gives an empty string when there is no fourth argument, so the helper holds
    // the lock only when "hold" is passed.
    if (args.size() >= 3 && args[1] == "--lock-helper") return lockHelper(args[2], args.value(3) == "hold");
    tst_singleinstance test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_singleinstance.moc"
