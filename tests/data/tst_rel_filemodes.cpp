// The local tables (they hold passwords) and the folders the till makes
// are open to its user and group only, whatever the umask.

#include <sys/stat.h>
#include <QTemporaryDir>
#include <QtTest>

#include "data/db/sqliteconnection.h"
#include "data/schema.h"
#include "platform/paths.h"

namespace {

unsigned modeOf(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? unsigned(st.st_mode & 0777) : 0u;
}

}  // namespace

class TestFileModes : public QObject {
    Q_OBJECT
private slots:
    void newFilesAndFolders_data() {
        QTest::addColumn<int>("umask");
        QTest::newRow("umask 022") << 022;
        QTest::newRow("umask 000") << 0;
        QTest::newRow("umask 077") << 077;
    }
    void newFilesAndFolders() {
        QFETCH(int, umask);
        QTemporaryDir dir;
        platform::setWorkingFolder(dir.path());
        const mode_t saved = ::umask(mode_t(umask));
        schema::createLocalTables(dir.path());
        {
            db::SqliteConnection c(dir.filePath("tel.db"));
            c.open();
            c.exec("create table if not exists t (a integer)");
            c.exec("insert into t values (1)");
        }
        const bool folderMade = platform::makeFolder("C:\\temp\\a");
        ::umask(saved);

        QCOMPARE(modeOf(dir.filePath("user_.db")), 0660u);
        QCOMPARE(modeOf(dir.filePath("tel.db")), 0660u);
        QVERIFY(folderMade);
        QCOMPARE(modeOf(platform::mapLocalPath("C:\\temp")), 0770u);
        QCOMPARE(modeOf(platform::mapLocalPath("C:\\temp\\a")), 0770u);
    }

    // A table made world-readable before is closed to others when opened.
    void existingWorldReadableTableIsClosed() {
        QTemporaryDir dir;
        const QString file = dir.filePath("USER_.db");
        {
            db::SqliteConnection c(file);
            c.open();
            c.exec("create table user_ (pass text)");
        }
        QVERIFY(::chmod(QFile::encodeName(file).constData(), 0644) == 0);
        db::SqliteConnection c(dir.filePath("user_.db"));  // matched without regard to case
        c.open();
        QCOMPARE(modeOf(file), 0640u);
    }
};

QTEST_GUILESS_MAIN(TestFileModes)
#include "tst_rel_filemodes.moc"
