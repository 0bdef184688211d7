// Long database work never freezes the till: a statement of the SQL console
// and the services of the database window run while their window stays
// live, show that they work, stop at the window's control and give up on a
// server that never answers within their limit; SIGTERM ends the till while
// they run. Driven through the real windows on a demo till, and through the
// real program start (tests/helpers/till_trial) for the signals.

#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardItemModel>
#include <QtTest>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <mutex>
#include <thread>

#include "app/p_pospr.h"
#include "data/db/fbconnection.h"
#include "data/p_posmodule.h"
#include "platform/longwork.h"
#include "scripteddialogs.h"
#include "silentserver.h"
#include "testenv.h"
#include "tilltestfolder.h"
#include "ui/p_esql.h"
#include "ui/p_validate.h"

namespace {

// Runs for many minutes on the system tables of any database.
const QString kLongStatement = QStringLiteral(
    "select count(*) from rdb$relation_fields a, rdb$relation_fields b, rdb$relation_fields c");

// Ends the test program, failing, when a window stays frozen past `seconds`:
// a frozen window must fail the test, not hold the suite.
class FreezeWatch {
public:
    FreezeWatch(int seconds, const char* what) {
        thread_ = std::thread([this, seconds, what] {
            std::unique_lock lock(mutex_);
            if (!done_.wait_for(lock, std::chrono::seconds(seconds), [this] { return over_; })) {
                std::fprintf(stderr, "FAIL: %s (frozen for %d s)\n", what, seconds);
                std::fflush(nullptr);
                std::_Exit(3);
            }
        });
    }
    ~FreezeWatch() {
        {
            std::lock_guard lock(mutex_);
            over_ = true;
        }
        done_.notify_all();
        thread_.join();
    }

private:
    std::mutex mutex_;
    std::condition_variable done_;
    bool over_ = false;
    std::thread thread_;
};

struct Till {
    TillTestFolder folder;
    ScriptedDialogs dlg;
    std::unique_ptr<Tposmodule> m;
    std::unique_ptr<Tf_pospr> w;

    bool start() {
        dlg.ok(QStringLiteral("keypad"), QStringLiteral("1234"));
        m = std::make_unique<Tposmodule>();
        if (m->DataModuleCreate() != Tposmodule::StartResult::Ready) return false;
        w = std::make_unique<Tf_pospr>(*m);
        w->show();
        return true;
    }
};

// Starts the trial till in `mode` and waits for its line `ready`.
QByteArray startTrial(QProcess& process, const QStringList& args, const QByteArray& ready) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(TILL_BINARY_DIR "/tests/till_trial"), args);
    if (!process.waitForStarted()) return process.errorString().toUtf8();
    QByteArray seen;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 60000 && process.state() == QProcess::Running) {
        process.waitForReadyRead(500);
        while (process.canReadLine()) {
            const QByteArray line = process.readLine();
            if (line.startsWith(ready)) return line.trimmed();
            seen += line;
        }
    }
    return seen + process.readAll();
}

}  // namespace

class TestLongWork : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { initTestEnvironment(); }

    // A statement that runs for minutes: while it runs the console says so,
    // the till's own attachment still answers, and the window's control
    // cancels it in the engine within seconds. After Stop the console runs
    // the next statement; Exit, and closing the window, stop it and close the
    // console.
    void consoleStopsALongStatement_data() {
        QTest::addColumn<QString>("control");
        QTest::newRow("Stop") << "Stop";
        QTest::newRow("Exit") << "Exit";
        QTest::newRow("window closed") << "close";
    }
    void consoleStopsALongStatement() {
        QFETCH(QString, control);
        Till till;
        QVERIFY(till.start());
        Tf_esql c(till.m->pos(), till.w.get());
        c.show();
        c.Memo1->setPlainText(kLongStatement);

        bool live = false;
        QString status;
        int64_t tillAnswers = 0;
        QTimer::singleShot(1500, &c, [&] {
            live = c.running() && c.BtnStop->isEnabled() && !c.RzBitBtn2->isEnabled();
            status = c.lstatus->text();
            tillAnswers = till.m->pos().scalar("select count(*) from rdb$database").toInt();
            if (control == "Stop")
                QTest::mouseClick(c.BtnStop, Qt::LeftButton);
            else if (control == "Exit")
                QTest::mouseClick(c.BtnExit, Qt::LeftButton);
            else
                c.close();
        });
        QElapsedTimer clock;
        clock.start();
        {
            FreezeWatch watch(60, "the console froze on a long statement");
            QTest::mouseClick(c.RzBitBtn2, Qt::LeftButton);
        }
        const qint64 took = clock.elapsed();
        QVERIFY2(live, "the console did not answer while the statement ran");
        QVERIFY2(status.startsWith("Running"), qPrintable(status));
        QCOMPARE(tillAnswers, int64_t(1));
        QVERIFY2(took < 1500 + 4000, qPrintable(QString::number(took)));
        QVERIFY(!c.running());
        QVERIFY(till.dlg.messages().isEmpty());
        QVERIFY(c.Memo2->toPlainText().isEmpty());  // the statement did not run through
        if (control != "Stop") {
            QVERIFY(!c.isVisible());
            return;
        }
        QVERIFY(c.isVisible());
        QVERIFY2(c.lstatus->text().startsWith("Stopped after"), qPrintable(c.lstatus->text()));
        QCOMPARE(c.Memo1->toPlainText(), kLongStatement);  // kept, to be changed and run again
        c.Memo1->setPlainText("select count(*) from rdb$database");
        QTest::mouseClick(c.RzBitBtn2, Qt::LeftButton);
        QCOMPARE(c.Query1->rowCount(), 1);
        QCOMPARE(c.Query1->item(0, 0)->text(), QStringLiteral("1"));
    }

    // The database window while a service never answers: a stand-in that
    // works until it is stopped, one deaf to the stop, and the real services
    // against a server that takes the connection and never answers. The
    // window stays live and shows the work; Stop ends it (a deaf one is left
    // to itself after the bound); the silent server is given up at the
    // service's limit, saying how long it waited. Each ends in "Error to
    // Validate!!" with the reason below it.
    void validationThatNeverAnswers_data() {
        QTest::addColumn<QString>("service");
        QTest::addColumn<bool>("stop");
        QTest::addColumn<QString>("said");
        QTest::addColumn<int>("withinMs");
        QTest::newRow("stopped") << "waits" << true << "stopped before it ended" << 1500 + 3000;
        QTest::newRow("deaf to the stop")
            << "deaf" << true << "did not stop within 5 s; it was left to end on its own"
            << 1500 + platform::LongWork::stopBoundMs() + 3000;
        QTest::newRow("silent server") << "server" << false << "did not answer; it was given up after 10 s"
                                       << (db::kServiceConnectSeconds + 3) * 1000;
    }
    void validationThatNeverAnswers() {
        QFETCH(QString, service);
        QFETCH(bool, stop);
        QFETCH(QString, said);
        QFETCH(int, withinMs);
        TillTestFolder folder;
        ScriptedDialogs dlg;
        SilentServer silent;
        QVERIFY(silent.port() > 0);
        Tf_validate v;
        v.show();
        auto release = std::make_shared<std::atomic<bool>>(false);
        if (service == "waits") {
            v.services.validate = [](const QString&, QStringList*, const db::StopFlag& stopped) {
                while (!stopped()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
                return Outcome::failed("Error to Validate!!", "The validation was stopped before it ended.");
            };
        } else if (service == "deaf") {
            v.services.validate = [release](const QString&, QStringList*, const db::StopFlag&) {
                for (int i = 0; i < 3000 && !*release; ++i)
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                return Outcome::done();
            };
        } else {
            v.Edit1->setText(QStringLiteral("127.0.0.1/%1:/till/POSLUMERIA.gdb").arg(silent.port()));
        }

        bool live = false;
        QString led;
        QTimer::singleShot(1500, &v, [&] {
            live = v.running() && v.busy->isVisible() && v.BtnStop->isEnabled() &&
                   !v.BtnValidation->isEnabled() && !v.BtnBackup->isEnabled();
            led = v.ledText();
            if (stop) QTest::mouseClick(v.BtnStop, Qt::LeftButton);
        });
        QElapsedTimer clock;
        clock.start();
        {
            FreezeWatch watch(60, "the database window froze in a service");
            QTest::mouseClick(v.BtnValidation, Qt::LeftButton);
        }
        const qint64 took = clock.elapsed();
        *release = true;
        QVERIFY2(live, "the database window did not answer while the service ran");
        QCOMPARE(led, QStringLiteral("Validating..."));
        QVERIFY2(took < withinMs, qPrintable(QString::number(took)));
        QCOMPARE(v.ledText(), QStringLiteral("Error to Validate!!"));
        QVERIFY2(v.Memo1->toPlainText().contains(said), qPrintable(v.Memo1->toPlainText()));
        QVERIFY(!v.running() && !v.busy->isVisible() && v.BtnValidation->isEnabled());
        // The window goes on: Exit closes it.
        QTest::mouseClick(v.BtnExit, Qt::LeftButton);
        QVERIFY(!v.isVisible());
    }

    // Exit while a service runs stops it and closes the window.
    void exitStopsTheService() {
        TillTestFolder folder;
        ScriptedDialogs dlg;
        Tf_validate v;
        v.show();
        v.services.backup = [](const QString&, QStringList*, const db::StopFlag& stopped) {
            while (!stopped()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
            return Outcome::failed("Error to Backup!", "The backup was stopped before it ended.");
        };
        QTimer::singleShot(500, &v, [&] { QTest::mouseClick(v.BtnExit, Qt::LeftButton); });
        QElapsedTimer clock;
        clock.start();
        {
            FreezeWatch watch(60, "the database window froze in a service");
            QTest::mouseClick(v.BtnBackup, Qt::LeftButton);
        }
        QVERIFY(clock.elapsed() < 3000);
        QTRY_VERIFY(!v.isVisible());
        QVERIFY(!v.BtnRestore->isEnabled());
    }

    // SIGTERM ends the till while a long statement runs in the console and
    // while the database window waits on a server that never answers.
    void sigtermWhileLongWorkRuns_data() {
        QTest::addColumn<QString>("mode");
        QTest::newRow("console statement") << "console";
        QTest::newRow("validation on a silent server") << "validate";
    }
    void sigtermWhileLongWorkRuns() {
        QFETCH(QString, mode);
        TillTestFolder till;
        QVERIFY(till.isValid());
        SilentServer silent;
        QVERIFY(silent.port() > 0);
        QProcess process;
        const QByteArray out =
            startTrial(process, {mode, till.path(), QString::number(silent.port())}, "RUNNING");
        QVERIFY2(out == "RUNNING", qPrintable(out + process.readAllStandardError()));
        QTest::qWait(1000);
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(::kill(pid_t(process.processId()), SIGTERM), 0);
        const bool ended = process.waitForFinished(20000);
        if (!ended) {
            process.kill();
            process.waitForFinished(5000);
        }
        const QByteArray err = process.readAllStandardError();
        QVERIFY2(ended, "the till kept running after SIGTERM");
        qInfo("ended %lld ms after the signal", qint64(clock.elapsed()));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 0);
        QVERIFY2(!err.contains("did not end within"), err.constData());  // ended before the last resort
    }
};

QTEST_MAIN(TestLongWork)
#include "tst_rel_longwork.moc"
