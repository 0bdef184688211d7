// A till whose ip2.txt names a Firebird server: the start-up, the log-in and
// a bill really go through the server.

#include <QtTest>

#include "data/db/fbconnection.h"
#include "data/p_posmodule.h"
#include "data/schema.h"
#include "fbserver.h"
#include "scripteddialogs.h"
#include "testenv.h"
#include "tilltestfolder.h"

class TestPosServer : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { initTestEnvironment(); }

    void startUpThroughServer() {
        TillTestFolder till;
        FbTestServer server;
        server.setPassword(QString::fromLatin1(kDatabasePassword));
        QVERIFY2(server.start(), qPrintable(server.errorString()));

        // The shared database lives with the server, not in the till's folder.
        QTemporaryDir shared;
        const QString file = shared.filePath("shop.fdb");
        QVERIFY(QFile::copy(till.file("POSLUMERIA.gdb"), file));
        QFile ip2(till.file("ip2.txt"));
        QVERIFY(ip2.open(QIODevice::WriteOnly));
        ip2.write(server.connectionString(file).toUtf8() + "\r\n");
        ip2.close();

        ScriptedDialogs dlg;
        dlg.ok("keypad", "1234");
        Tposmodule m;
        QCOMPARE(m.DataModuleCreate(), Tposmodule::StartResult::Ready);
        QVERIFY(dlg.messages().isEmpty());
        QCOMPARE(m.posDatabaseName(), server.connectionString(file));
        m.CURRFAC->open();
        m.CURRFAC->append();
        (*m.CURRFAC)["TABLENO"].setValue("Take Away");
        m.CURRFAC->post();
        const auto id = (*m.CURRFAC)["ID"].asInt();

        // A second till on the same server sees the bill and the day header.
        db::FbConnection other(server.connectionString(file), server.user(), server.password());
        other.open();
        QCOMPARE(other.scalar("select tableno from currfac where id = ?", {db::Value(id)}).toString(),
                 QString("Take Away"));
        QCOMPARE(other.scalar("select user_ from invoice").toString(), QString("Manager"));
        // The remote attachment is no embedded one: the till's own file is untouched.
        db::FbConnection local(till.file("POSLUMERIA.gdb"));
        local.open();
        QCOMPARE(local.scalar("select count(*) from currfac").toInt(), 0);
    }
};

QTEST_GUILESS_MAIN(TestPosServer)
#include "tst_posserver.moc"
