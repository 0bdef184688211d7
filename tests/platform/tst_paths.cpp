/*
 * Tests how platform maps Windows-style paths onto a Linux tree rooted at the working folder:
 * drive letters go to drive_<letter> folders unless setDriveRoot overrides them, names match
 * regardless of case, and relative paths hang off the working folder. A QTemporaryDir becomes the
 * working folder in initTestCase, and cleanup restores it and clears the D: override after every
 * slot, so each test starts from the same mapping. writeFile places fixtures under that folder,
 * and the data tables write "@" for it, replaced before comparing.
 */
#include "platform/paths.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <stdexcept>

#include <unistd.h>

using namespace platform;

class tst_paths : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void mapLocalPath_data();
    void mapLocalPath();
    void driveRootOverride();
    void workingFolderDefaultsToCurrentDirectory();

    void localFile_data();
    void localFile();
    void localFilePrefersExactMatch();

    void readFirstLine_data();
    void readFirstLine();
    void readFirstLineErrors_data();
    void readFirstLineErrors();

    void makeFolder();

private:
    void writeFile(const QString& name, const QByteArray& content);
    // Path of the temporary folder; expected paths are built from it rather than from the
    // process's current directory.
    QString wf() const { return dir_.path(); }

    // Lives as long as the test object, so files written by one row stay for later rows and slots;
    // no row may assume an empty folder.
    QTemporaryDir dir_;
};

void tst_paths::initTestCase() {
    QVERIFY(dir_.isValid());
    setWorkingFolder(dir_.path());
}

void tst_paths::cleanup() {
    // An empty root removes the override; the lower-case letter clears what driveRootOverride set
    // with 'D', as that test checks at its end.
    setDriveRoot('d', QString());
    setWorkingFolder(dir_.path());
}

void tst_paths::writeFile(const QString& name, const QByteArray& content) {
    QFile f(QDir(wf()).filePath(name));
    // Creates any sub-folder named in the file, such as export/ or drive_c/, so fixtures can sit
    // below the working folder.
    QVERIFY(QDir().mkpath(QFileInfo(f).path()));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
}

// "@" in an expected path stands for the working folder.
void tst_paths::mapLocalPath_data() {
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");
    QTest::newRow("C:\\temp") << "C:\\temp"
                              << "@/drive_c/temp";
    QTest::newRow("D:\\temp") << "D:\\temp"
                              << "@/drive_d/temp";
    QTest::newRow("lower-case drive, file") << "c:\\POSLUMERIA.gdbU"
                                            << "@/drive_c/POSLUMERIA.gdbU";
    QTest::newRow("forward slash") << "c:/x"
                                   << "@/drive_c/x";
    QTest::newRow("nested, trailing slash") << "C:\\a\\b\\"
                                            << "@/drive_c/a/b";
    QTest::newRow("drive alone") << "C:"
                                 << "@/drive_c";
    QTest::newRow("drive root") << "C:\\"
                                << "@/drive_c";
    // Extra .. parts past the drive root are dropped instead of climbing out: c:\a\..\..\..\b ends
    // as drive_c/b.
    QTest::newRow("dot-dot stays on the drive") << "c:\\a\\..\\..\\..\\b"
                                                << "@/drive_c/b";
    // A leading backslash with no drive letter is expected to land on drive C.
    QTest::newRow("root of current drive") << "\\temp\\x.txt"
                                           << "@/drive_c/temp/x.txt";
    QTest::newRow("relative file") << "POSLUMERIA.gdb"
                                   << "@/POSLUMERIA.gdb";
    QTest::newRow("relative with backslash") << "export\\stock.db"
                                             << "@/export/stock.db";
    QTest::newRow("relative with dot") << ".\\ftpexport\\"
                                       << "@/ftpexport";
    QTest::newRow("empty") << ""
                           << "@";
    // A path already starting with / is returned unchanged.
    QTest::newRow("absolute Linux path") << "/srv/till/x.fdb"
                                         << "/srv/till/x.fdb";
}

void tst_paths::mapLocalPath() {
    QFETCH(QString, input);
    QFETCH(QString, expected);
    // QString::replace edits expected in place, putting the working folder where "@" stands.
    QCOMPARE(platform::mapLocalPath(input), expected.replace(u'@', wf()));
}

void tst_paths::driveRootOverride() {
    setDriveRoot('D', "/srv/drive-d");
    QCOMPARE(platform::mapLocalPath("d:\\temp\\a.txt"), QString("/srv/drive-d/temp/a.txt"));
    QCOMPARE(platform::mapLocalPath("C:\\temp"), wf() + "/drive_c/temp");  // other drives keep the default

    // A relative root is resolved against the working folder, unlike the absolute root set above.
    setDriveRoot('d', "shared/d");  // relative to the working folder
    QCOMPARE(platform::mapLocalPath("D:\\x"), wf() + "/shared/d/x");

    setDriveRoot('d', QString());
    QCOMPARE(platform::mapLocalPath("D:\\x"), wf() + "/drive_d/x");
}

void tst_paths::workingFolderDefaultsToCurrentDirectory() {
    // An empty working folder falls back to QDir::currentPath, checked directly and through
    // mapLocalPath; cleanup restores the temporary folder afterwards.
    setWorkingFolder(QString());
    QCOMPARE(workingFolder(), QDir::currentPath());
    QCOMPARE(platform::mapLocalPath("ip.txt"), QDir::currentPath() + "/ip.txt");
}

void tst_paths::localFile_data() {
    QTest::addColumn<QString>("existing");  // file created in the working folder, or empty
    QTest::addColumn<QString>("asked");
    QTest::addColumn<QString>("expected");  // relative to the working folder
    QTest::newRow("upper-case file, lower-case name") << "USER_.db"
                                                      << "user_.db"
                                                      << "USER_.db";
    QTest::newRow("lower-case file, upper-case name") << "contactlist.db"
                                                      << "CONTACTLIST.db"
                                                      << "contactlist.db";
    QTest::newRow("exact") << "SITES.db"
                           << "SITES.db"
                           << "SITES.db";
    // Each segment matches without case and backslashes become slashes, so export\stock.db finds
    // export/Stock.DB.
    QTest::newRow("in a sub-folder") << "export/Stock.DB"
                                     << "export\\stock.db"
                                     << "export/Stock.DB";
    QTest::newRow("missing keeps the given name") << ""
                                                  << "Formula.db"
                                                  << "Formula.db";
    // With no match the asked name is kept, only its separators converted.
    QTest::newRow("missing folder") << ""
                                    << "nowhere\\x.db"
                                    << "nowhere/x.db";
}

void tst_paths::localFile() {
    QFETCH(QString, existing);
    QFETCH(QString, asked);
    QFETCH(QString, expected);
    if (!existing.isEmpty()) writeFile(existing, "x");
    QCOMPARE(platform::localFile(asked), wf() + '/' + expected);
}

void tst_paths::localFilePrefersExactMatch() {
    // Both tel.db and TEL.db exist here, so an exact-case name must win over a case-insensitive
    // match.
    writeFile("tel.db", "lower");
    writeFile("TEL.db", "upper");
    QCOMPARE(platform::localFile("TEL.db"), wf() + "/TEL.db");
    QCOMPARE(platform::localFile("tel.db"), wf() + "/tel.db");
}

void tst_paths::readFirstLine_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("expected");
    QTest::newRow("CRLF lines") << QByteArray("srv:/data/bo.fdb\r\nsecond\r\n") << "srv:/data/bo.fdb";
    QTest::newRow("LF lines") << QByteArray("srv/3051:/data/bo.fdb\nsecond\n") << "srv/3051:/data/bo.fdb";
    QTest::newRow("no line end") << QByteArray("C:\\data\\BO.GDB") << "C:\\data\\BO.GDB";
    // The UTF-8 byte order mark and the blanks around the text are stripped from the returned
    // line.
    QTest::newRow("byte order mark, blanks") << QByteArray("\xEF\xBB\xBF  host:/x.fdb \r\n") << "host:/x.fdb";
    QTest::newRow("UTF-8") << QByteArray("\xD8\xB3\xD9\x8A\xD8\xB1\xD9\x81\xD8\xB1:/x\n")
                           << QString::fromUtf8("سيرفر:/x");
    QTest::newRow("empty file") << QByteArray() << "";
    QTest::newRow("empty first line") << QByteArray("\nsecond\n") << "";
}

void tst_paths::readFirstLine() {
    QFETCH(QByteArray, content);
    QFETCH(QString, expected);
    writeFile("ip.txt", content);
    QCOMPARE(platform::readFirstLine("ip.txt"), expected);
    QCOMPARE(platform::readFirstLine("IP.TXT"), expected);  // names match as on Windows
    // An absolute path is also accepted and read as given.
    QCOMPARE(platform::readFirstLine(wf() + "/ip.txt"), expected);
}

void tst_paths::readFirstLineErrors_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("missing file") << "ipm.txt";
    QTest::newRow("missing folder") << "nowhere/ip2.txt";
    QTest::newRow("a folder") << "afolder";
    // Skipped under root, since permission bits do not stop root from reading and no exception
    // would come.
    if (::geteuid() != 0) QTest::newRow("unreadable") << "locked.txt";  // root reads anything
}

void tst_paths::readFirstLineErrors() {
    QFETCH(QString, name);
    // Made on every row so the "afolder" row names a directory; mkpath succeeds when it already
    // exists.
    QVERIFY(QDir(wf()).mkpath("afolder"));
    if (name == "locked.txt") {
        writeFile(name, "secret\n");
        // Empty permissions remove every read bit, so opening the file fails.
        QVERIFY(QFile::setPermissions(wf() + '/' + name, QFileDevice::Permissions()));
    }
    try {
        platform::readFirstLine(name);
        QFAIL("no exception");
    } catch (const std::runtime_error& e) {
        const QString message = QString::fromUtf8(e.what());
        // The message must carry the full resolved path, working folder included, not only the
        // asked name.
        QVERIFY2(message.contains(wf() + '/' + name), qPrintable(message));
    }
}

void tst_paths::makeFolder() {
    QVERIFY(platform::makeFolder("C:\\temp"));
    QVERIFY(QFileInfo(wf() + "/drive_c/temp").isDir());
    QVERIFY(platform::makeFolder("D:\\temp\\deep\\er"));
    QVERIFY(QFileInfo(wf() + "/drive_d/temp/deep/er").isDir());
    // Asking again for an existing folder still reports success.
    QVERIFY(platform::makeFolder("C:\\temp"));  // already there
    QVERIFY(platform::makeFolder("export"));
    QVERIFY(QFileInfo(wf() + "/export").isDir());

    writeFile("drive_c/afile", "x");
    // Fails both when a plain file sits at the path and when a file stands where a parent folder
    // is needed.
    QVERIFY(!platform::makeFolder("c:\\afile"));
    QVERIFY(!platform::makeFolder("c:\\afile\\below"));
}

QTEST_GUILESS_MAIN(tst_paths)
#include "tst_paths.moc"
