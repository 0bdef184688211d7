// The database tools against a Firebird server (a private one on 127.0.0.1):
// "Add User" makes the till's account known to a new server, and the
// validation and backup services reach a database the server holds.

#include <QTemporaryDir>
#include <QtTest>

#include "common/fbserver.h"
#include "common/testenv.h"
#include "data/db/fbconnection.h"
#include "data/maintenance.h"
#include "data/p_posmodule.h"
#include "platform/paths.h"

class TestDbUser : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        initTestEnvironment();
        QVERIFY(dir_.isValid());
        platform::setWorkingFolder(dir_.path());
        server_.setPassword(QStringLiteral("masterkey"));  // as a new server comes
        QVERIFY2(server_.start(), qPrintable(server_.errorString()));
        target_ = server_.connectionString(dir_.filePath(QStringLiteral("POSLUMERIA.gdb")));
        db::FbConnection::createDatabase(target_, server_.user(), server_.password());
    }

    void addUserGivesTheTillItsAccount() {
        db::FbConnection till(target_, QString::fromLatin1(kDatabaseUser),
                              QString::fromLatin1(kDatabasePassword));
        QVERIFY_THROWS_EXCEPTION(db::Error, till.open());  // not yet

        const Outcome added = maintenance::addDatabaseUser(target_);
        QVERIFY2(added.ok(), qPrintable(added.text()));
        till.open();
        QVERIFY(till.isOpen());
        till.close();

        // The administrator's password is no longer the default one.
        QVERIFY(maintenance::addDatabaseUser(target_).isFailed());
    }

    void servicesReachAServerDatabase() {
        QStringList out;
        const Outcome valid = maintenance::validateDatabase(target_, &out);
        QVERIFY2(valid.ok(), qPrintable(valid.text()));
        const Outcome backup = maintenance::backupDatabase(target_, &out);
        QVERIFY2(backup.ok(), qPrintable(backup.text()));
        QVERIFY(QFileInfo(maintenance::backupFile()).size() > 0);
        // A restore works on a file of this computer only.
        QVERIFY(maintenance::restoreDatabase(target_, &out).isRefused());
    }

private:
    QTemporaryDir dir_;
    FbTestServer server_;
    QString target_;
};

QTEST_GUILESS_MAIN(TestDbUser)
#include "tst_dbuser.moc"
