// SIGTERM and SIGINT in the middle of a sale end the till as Exit does:
// promptly, with the half-entered line dropped, the saved bill kept and the
// exit copy made. The till runs as its own process (tests/helpers/
// till_trial, the program's start-up with scripted answers).

#include <QElapsedTimer>
#include <QProcess>
#include <QtTest>
#include <csignal>

#include "data/db/fbconnection.h"
#include "platform/paths.h"
#include "platform/singleinstance.h"
#include "testenv.h"
#include "tilltestfolder.h"

namespace {

// Starts the trial till in `mode` and waits until it writes a line that
// holds `prefix` (on its output, or on its error output when
// `onErrors`); gives that line, or what it wrote when it never came.
QByteArray startTrial(QProcess& process, const QString& mode, const QString& folder, const QByteArray& prefix,
                      bool onErrors = false) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(TILL_BINARY_DIR "/tests/till_trial"), {mode, folder});
    if (!process.waitForStarted()) return process.errorString().toUtf8();
    process.setReadChannel(onErrors ? QProcess::StandardError : QProcess::StandardOutput);
    QByteArray seen;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 60000 && process.state() == QProcess::Running) {
        process.waitForReadyRead(1000);
        while (process.canReadLine()) {
            const QByteArray line = process.readLine();
            if (line.contains(prefix)) return line.trimmed();
            seen += line;
        }
    }
    return seen + process.readAll();
}

// Signals the till and waits for it to end as Exit ends it.
bool endsOn(QProcess& process, int signal) {
    if (::kill(pid_t(process.processId()), signal) != 0) return false;
    return process.waitForFinished(20000) && process.exitStatus() == QProcess::NormalExit;
}

}  // namespace

class TestQuitSignals : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { initTestEnvironment(); }

    void signalDuringASaleEndsLikeExit_data() {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGINT") << int(SIGINT);
    }
    void signalDuringASaleEndsLikeExit() {
        QFETCH(int, signal);
        TillTestFolder till;
        QVERIFY(till.isValid());
        QProcess process;
        // The till is mid-sale, waiting in a modal window.
        const QByteArray out = startTrial(process, "sale", till.path(), "SALE ");
        QVERIFY2(out.startsWith("SALE "), qPrintable(out + process.readAllStandardError()));
        const int bill = out.mid(5).trimmed().toInt();

        QElapsedTimer clock;
        clock.start();
        QCOMPARE(::kill(pid_t(process.processId()), signal), 0);
        QVERIFY2(process.waitForFinished(20000), "the till kept running after the signal");
        const QByteArray err = process.readAllStandardError();
        qInfo("ended %lld ms after the signal", qint64(clock.elapsed()));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 0);
        QVERIFY2(!err.contains("connection shutdown"), err.constData());

        // The saved bill and its saved line stay; the line being entered does not.
        db::FbConnection pos(till.file("POSLUMERIA.gdb"));
        pos.open();
        QCOMPARE(pos.scalar("select count(*) from currfac where id = ?", {db::Value(bill)}).toInt(), 1);
        QCOMPARE(pos.scalar("select count(*) from items where currfac = ?", {db::Value(bill)}).toInt(), 1);
        pos.close();

        // The exit copy holds the bill.
        const QString copy = platform::mapLocalPath(QDate::currentDate().day() % 2 == 1
                                                        ? QStringLiteral("c:\\POSLUMERIA.gdbU")
                                                        : QStringLiteral("c:\\POSLUMERIA.gdbp"));
        QVERIFY2(QFile::exists(copy), qPrintable(copy));
        db::FbConnection c(copy);
        c.open();
        QCOMPARE(c.scalar("select name from currfac where id = ?", {db::Value(bill)}).toString(),
                 QString("mid-sale"));
    }

    // SIGPIPE, which a write to a pipe or socket whose reader has gone
    // raises, does not end the till: it is ignored, the write fails and says
    // so. The till goes on and ends on SIGTERM as usual; had the signal
    // ended it, it would have ended there, by the signal.
    void brokenPipeDoesNotEndTheTill() {
        TillTestFolder till;
        QVERIFY(till.isValid());
        QProcess process;
        const QByteArray out = startTrial(process, "sale", till.path(), "SALE ");
        QVERIFY2(out.startsWith("SALE "), qPrintable(out + process.readAllStandardError()));
        QCOMPARE(::kill(pid_t(process.processId()), SIGPIPE), 0);
        QVERIFY2(endsOn(process, SIGTERM), process.readAllStandardError().constData());
        QCOMPARE(process.exitCode(), 0);
    }

    // A start clears what prints killed midway left in the printer folders
    // the settings name; a temporary still fresh (another till may be
    // writing it) and the printed documents stay.
    void startClearsWhatKilledPrintsLeft() {
        TillTestFolder till;
        QVERIFY(till.isValid());
        db::FbConnection pos(till.file("POSLUMERIA.gdb"));
        pos.open();
        const QString folder = pos.scalar("select PINVOICE from CONFIGS").toString().trimmed();
        pos.close();
        QVERIFY2(folder.contains(u'/'), qPrintable(folder));
        QVERIFY(QDir().mkpath(folder));
        const auto write = [&](const QString& name, qint64 ageSeconds) {
            QFile f(QDir(folder).filePath(name));
            if (!f.open(QIODevice::WriteOnly)) return false;
            f.write(QByteArray(131072, 'x'));
            return f.setFileTime(QDateTime::currentDateTime().addSecs(-ageSeconds),
                                 QFileDevice::FileModificationTime);
        };
        QVERIFY(write(".printing-old123.part", 3600));
        QVERIFY(write(".printing-new456.part", 0));
        QVERIFY(write("drawer-1.pdf", 3600));

        QProcess process;
        const QByteArray out = startTrial(process, "sale", till.path(), "SALE ");
        QVERIFY2(out.startsWith("SALE "), qPrintable(out + process.readAllStandardError()));
        QVERIFY2(endsOn(process, SIGTERM), process.readAllStandardError().constData());

        const QStringList left = QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
        QCOMPARE(left, QStringList({".printing-new456.part", "drawer-1.pdf"}));
    }

    // A signal ends the cash invoice before its bill is paid: the bill stays
    // open with its lines, unpaid, and is the bill of the next start.
    void signalOnTheCashInvoiceKeepsTheBillOpen() {
        TillTestFolder till;
        QVERIFY(till.isValid());
        int bill = 0;
        for (int start = 0; start < 2; ++start) {
            QProcess process;
            const QByteArray out = startTrial(process, "invoice", till.path(), "INVOICE ");
            QVERIFY2(out.startsWith("INVOICE "), qPrintable(out + process.readAllStandardError()));
            if (start == 0) bill = out.mid(8).toInt();
            QCOMPARE(out.mid(8).toInt(), bill);
            QVERIFY2(endsOn(process, SIGTERM), process.readAllStandardError().constData());
        }
        db::FbConnection pos(till.file("POSLUMERIA.gdb"));
        pos.open();
        const db::Row row =
            pos.query("select IACTIVE, CASHIN from CURRFAC where ID = ?", {db::Value(bill)}).rows.at(0);
        QCOMPARE(row[0].toString(), QString("C"));
        QCOMPARE(row[1].toMoney(), Money());
        // Two items rung at each start.
        QCOMPARE(pos.scalar("select count(*) from ITEMS where CURRFAC = ?", {db::Value(bill)}).toInt(), 4);
    }

    // A second copy in the same folder is refused; while it shows so, a
    // signal still ends it.
    void signalEndsARefusedSecondCopy_data() {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGINT") << int(SIGINT);
    }
    void signalEndsARefusedSecondCopy() {
        QFETCH(int, signal);
        TillTestFolder till;
        QVERIFY(till.isValid());
        platform::SingleInstance first;
        QVERIFY(first.tryAcquire(till.path()));
        QProcess second;
        const QByteArray said = startTrial(second, "sale", till.path(), "", true);
        QVERIFY2(said.contains("The Program Already Running"), said.constData());
        QVERIFY2(endsOn(second, signal), "the refused copy kept running after the signal");
    }
};

QTEST_GUILESS_MAIN(TestQuitSignals)
#include "tst_rel_sigterm.moc"
