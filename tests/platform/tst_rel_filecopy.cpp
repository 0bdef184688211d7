// The exit copy of the database: stopped at any step, the copy is the old
// one or the complete new one, never missing or half-written.

#include <sys/stat.h>
#include <QTemporaryDir>
#include <QtTest>

#include "platform/filecopy.h"

using platform::CopyStep;

// Registers CopyStep with the meta-type system so it can serve as a QTest data column.
Q_DECLARE_METATYPE(CopyStep)

namespace {

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

}  // namespace

class TestFileCopy : public QObject {
    Q_OBJECT
private slots:
    void stoppedAtEachStepLeavesOldOrNew_data() {
        QTest::addColumn<CopyStep>("step");
        QTest::addColumn<bool>("newCopy");  // the target is the new copy afterwards
        // The hook stops the copy just before the given step; until the rename the old target is
        // untouched, and after it the target already holds the new bytes even before the folder is
        // flushed.
        QTest::newRow("before writing") << CopyStep::WritePart << false;
        QTest::newRow("before flushing") << CopyStep::SyncPart << false;
        QTest::newRow("before the rename") << CopyStep::Rename << false;
        QTest::newRow("before flushing the folder") << CopyStep::SyncFolder << true;
    }
    void stoppedAtEachStepLeavesOldOrNew() {
        QFETCH(CopyStep, step);
        QFETCH(bool, newCopy);
        QTemporaryDir dir;
        const QString source = dir.filePath("POSLUMERIA.gdb");
        const QString target = dir.filePath("drive_c/POSLUMERIA.gdbp");
        QVERIFY(QDir().mkpath(dir.filePath("drive_c")));
        // 17 bytes past 3 MiB, so the size is not a round multiple of a megabyte, filled with the
        // pattern i*7 so a short or shifted copy compares unequal.
        QByteArray fresh(3 * 1024 * 1024 + 17, '\0');
        for (int i = 0; i < fresh.size(); ++i) fresh[i] = char(i * 7);
        write(source, fresh);
        write(target, "yesterday's copy");

        QString error;
        // The hook returns true only at the chosen step, which makes replaceWithCopy stop there
        // and report failure.
        QVERIFY(!platform::replaceWithCopy(source, target, &error, [&](CopyStep s) { return s == step; }));
        QCOMPARE(readAll(target), newCopy ? fresh : QByteArray("yesterday's copy"));

        // The next exit finishes the job over whatever the stop left behind.
        QVERIFY2(platform::replaceWithCopy(source, target, &error), qPrintable(error));
        QCOMPARE(readAll(target), fresh);
        // The temporary .part file beside the target must be gone after a successful copy.
        QVERIFY(!QFile::exists(target + ".part"));
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(target).constData(), &st), 0);
        // The finished copy must carry mode 0660.
        QCOMPARE(st.st_mode & 0777, 0660u);
    }

    void failureKeepsTheOldCopy() {
        QTemporaryDir dir;
        const QString target = dir.filePath("copy.gdbU");
        write(target, "old");
        QString error;
        // A missing source fails with its name in the error and leaves the old target's bytes in
        // place.
        QVERIFY(!platform::replaceWithCopy(dir.filePath("missing.gdb"), target, &error));
        QVERIFY2(error.contains("missing.gdb"), qPrintable(error));
        QCOMPARE(readAll(target), QByteArray("old"));
    }
};

QTEST_GUILESS_MAIN(TestFileCopy)
#include "tst_rel_filecopy.moc"
