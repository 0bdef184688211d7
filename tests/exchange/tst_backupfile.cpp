/*
 * Exercises TBackupFile by writing files into a temporary working folder, backing them up into
 * archives, reading the archive bytes back with a small local parser and restoring them elsewhere.
 * Each test gets a fresh folder and a fresh ScriptedDialogs from init(), so the questions and
 * messages a backup or restore raises can be answered and counted. The parser follows the layout
 * the tests rely on: a header with the title, a total and a count, then named entries, each with a
 * DOS time, a four-byte tag and signed block lengths ending at zero. The archives are also built
 * by hand, cut or damaged to check old formats, volume changes and how bad input is refused.
 */
#include "exchange/backupfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <zlib.h>

#include "exchange/archivenames.h"
#include "exchange/lzrw1kh.h"
#include "platform/paths.h"
#include "platform/tillconfig.h"
#include "scripteddialogs.h"

using namespace exchange;

namespace {

// An archive read back field by field (one volume).
struct Entry {
    // The entry's name exactly as stored, in the archive's code page and with backslashes, not
    // decoded.
    QByteArray name;
    // DOS-packed modification time; the hand-built golden archive writes 0 here for the file list.
    qint32 time = 0;
    QList<QByteArray> tags;       // one per part
    // parse() reads one part per entry, so tags and blocks hold at most one element each here.
    QList<QList<qint32>> blocks;  // block lengths per part
};
struct Parsed {
    // Header fields of a first volume; a continuation volume has no header and leaves them empty
    // and zero.
    QByteArray title;
    qint32 total = 0, count = 0;
    QList<Entry> entries;
    // Set only when a zero name length is read, which marks the archive's end.
    bool endTag = false;
};

// Sequential little-endian reader over one archive image; any read past the end throws, so a parse
// of a truncated archive fails loudly instead of returning partial data.
class Reader {
public:
    explicit Reader(QByteArray d) : d_(std::move(d)) {}
    qint32 i32() {
        if (p_ + 4 > d_.size()) throw std::runtime_error("short");
        // The archive stores every integer as four little-endian bytes, whatever the host order.
        const qint32 v = qFromLittleEndian<qint32>(d_.constData() + p_);
        p_ += 4;
        return v;
    }
    QByteArray bytes(qsizetype n) {
        // A negative count is refused too, so a damaged length cannot move the position backwards.
        if (n < 0 || p_ + n > d_.size()) throw std::runtime_error("short");
        const QByteArray b = d_.mid(p_, n);
        p_ += n;
        return b;
    }
    bool atEnd() const { return p_ >= d_.size(); }

private:
    QByteArray d_;
    qsizetype p_ = 0;
};

// Reads one part: its tag, then block lengths until a zero. Positive lengths mark zlib streams and
// negative ones data kept as it was (as the golden archive builds them), so the block bytes are
// skipped by the absolute value and the sign is kept.
void readPart(Reader& r, Entry& e) {
    e.tags << r.bytes(4);
    QList<qint32> lengths;
    for (qint32 l = r.i32(); l != 0; l = r.i32()) {
        lengths << l;
        r.bytes(std::abs(l));
    }
    e.blocks << lengths;
}

// With continuation set, the volume is taken to start in the middle of a file: no header, just the
// rest of that file's part, which is recorded under a dummy name.
Parsed parse(const QByteArray& archive, bool continuation = false) {
    Reader r(archive);
    Parsed p;
    if (!continuation) {
        p.title = r.bytes(r.i32());
        p.total = r.i32();
        p.count = r.i32();
    } else {
        Entry e;
        e.name = "(continued)";
        readPart(r, e);
        p.entries << e;
    }
    while (!r.atEnd()) {
        const qint32 n = r.i32();
        // A zero name length is the end tag; anything after it is ignored.
        if (n == 0) {
            p.endTag = true;
            break;
        }
        Entry e;
        e.name = r.bytes(n);
        // A volume-change entry carries only its name, with no time or part, and ends this volume.
        if (e.name.startsWith("NEXT:DISK")) {
            p.entries << e;
            break;
        }
        e.time = r.i32();
        readPart(r, e);
        p.entries << e;
    }
    return p;
}

// Four little-endian bytes of v, the integer format of the archive.
QByteArray le(qint32 v) {
    QByteArray b(4, 0);
    qToLittleEndian(v, b.data());
    return b;
}
// A length-prefixed string as archive names and titles are stored.
QByteArray text(const QByteArray& t) {
    return le(qint32(t.size())) + t;
}
// One complete zlib stream at level 6, trimmed to the size compress2 reports, for hand-built
// archives.
QByteArray zlibStream(const QByteArray& data) {
    uLongf size = compressBound(uLong(data.size()));
    QByteArray out(int(size), 0);
    compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.constData()),
              uLong(data.size()), 6);
    out.resize(int(size));
    return out;
}

// Seeded, so every run gets the same incompressible bytes and the same block lengths.
QByteArray randomBytes(qsizetype n, quint32 seed) {
    QRandomGenerator g(seed);
    QByteArray b(n, 0);
    for (qsizetype i = 0; i < n; ++i) b[i] = char(g.bounded(256));
    return b;
}
// Repeating records (numbering cycles every 977) that compress well, cut to exactly n bytes.
QByteArray tableLike(qsizetype n) {
    QByteArray b;
    for (int i = 0; b.size() < n; ++i)
        b += "ITEM" + QByteArray::number(i % 977).rightJustified(6, '0') + " 12.5000 ";
    return b.left(n);
}

QByteArray readAll(const QString& path) {
    QFile f(path);
    // The "<missing>" sentinel lets a comparison tell an absent file from an empty one.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}
// Creates the parent folders first; an invalid time leaves the modification time as the write made
// it.
bool writeAll(const QString& path, const QByteArray& data, const QDateTime& time = {}) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size()) return false;
    // The buffered bytes are pushed out before the time is set, otherwise writing them on close
    // would move the time again.
    f.flush();
    if (time.isValid()) f.setFileTime(time, QFileDevice::FileModificationTime);
    return true;
}

// Shared stamp with an even number of seconds, so it survives the two-second resolution of DOS
// time and restored files can be compared to it exactly.
const QDateTime kStamp(QDate(2026, 3, 14), QTime(9, 26, 52));

}  // namespace

// Each slot runs in its own temporary folder, which is also the working folder the archive names
// are taken relative to.
class tst_backupfile : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void roundTrip_data();
    void roundTrip();
    void layoutOfAWrittenArchive();
    void piecesAreZlibWhenTheStreamFits_data();
    void piecesAreZlibWhenTheStreamFits();
    void starDotStarMatchesEveryName();
    void codePageFromTheSettingsFile();
    void goldenArchiveRestores();
    void lzrwBlocks_data();
    void lzrwBlocks();
    void volumesAndTheReaskedDisk();
    void cancellingTheNextDisk();
    void restoreModes_data();
    void restoreModes();
    void restoreTargets();
    void damagedArchivesAreRejectedSafely();
    void damagedVolumeChangeKeepsTheOldFile_data();
    void damagedVolumeChangeKeepsTheOldFile();
    void writeFailures();
    void incrementalBackup();

private:
    // Absolute path inside this test's temporary folder.
    QString path(const QString& name) const { return dir_->filePath(name); }
    std::unique_ptr<QTemporaryDir> dir_;
    // Recreated per test so the asked questions and shown messages of one test never count in
    // another.
    std::unique_ptr<ScriptedDialogs> dialogs_;
};

// The working folder is pointed at the new temporary folder before any backup, so relative names
// and till.conf are looked up there.
void tst_backupfile::init() {
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    platform::setWorkingFolder(dir_->path());
    dialogs_ = std::make_unique<ScriptedDialogs>();
}

// Clears the program folder name, so tests that set it do not prefix the stored names of later
// tests.
void tst_backupfile::cleanup() {
    dialogs_.reset();
    setProgramFolderName(QString());
}

// The blocks column counts 16,384-byte pieces: 16,385 bytes need 2, 40,000 need 3 (two full pieces
// and 7,232 bytes), 100,000 need 7 (six full and 1,696), and an empty file needs none.
void tst_backupfile::roundTrip_data() {
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("blocks");
    const int fast = TBackupFile::clFastest;
    QTest::newRow("empty") << QByteArray() << fast << 0;
    QTest::newRow("1 byte") << QByteArray("x") << fast << 1;
    QTest::newRow("16383") << tableLike(16383) << fast << 1;
    QTest::newRow("16384") << tableLike(16384) << fast << 1;
    QTest::newRow("16385") << tableLike(16385) << fast << 2;
    QTest::newRow("3 x 16384") << tableLike(3 * 16384) << fast << 3;
    QTest::newRow("random") << randomBytes(100000, 7) << fast << 7;
    QTest::newRow("stored level") << tableLike(40000) << int(TBackupFile::clNone) << 3;
    QTest::newRow("best level") << tableLike(40000) << int(TBackupFile::clMax) << 3;
    QTest::newRow("default level") << tableLike(20000) << int(TBackupFile::clDefault) << 2;
}

void tst_backupfile::roundTrip() {
    QFETCH(QByteArray, data);
    QFETCH(int, level);
    QFETCH(int, blocks);
    QVERIFY(writeAll(path("export/STOCK.db"), data, kStamp));

    TBackupFile back;
    back.CompressionLevel = TBackupFile::TCompressionLevel(level);
    QList<int> percents;
    // Records every progress percent, to check that each run starts at 0 and ends at 100.
    back.OnProgress = [&](TBackupFile&, const QString&, int percent, bool&) { percents << percent; };
    QVERIFY(back.Backup({path("export/*.db")}, path("out.bsz")));
    QCOMPARE(percents.first(), 0);
    QCOMPARE(percents.last(), 100);

    const Parsed p = parse(readAll(path("out.bsz")));
    QVERIFY(p.endTag);
    QCOMPARE(p.entries.size(), 1);
    QCOMPARE(p.entries[0].blocks.size(), 1);
    const QList<qint32> lengths = p.entries[0].blocks[0];
    QCOMPARE(lengths.size(), blocks);
    for (qint32 l : lengths) QVERIFY(std::abs(l) <= 16384);
    // With compression off a full piece is kept as it is, written as the negative length -16384.
    if (level == TBackupFile::clNone && !lengths.isEmpty()) QCOMPARE(lengths.first(), -16384);
    // Random data cannot shrink: each full piece's zlib stream would exceed 16,384 bytes, so all
    // but the last piece are stored; the short last piece may still be zlib.
    if (QTest::currentDataTag() == QLatin1String("random"))
        for (qint32 l : lengths.mid(0, lengths.size() - 1)) QVERIFY(l < 0);  // full pieces never fit
    else if (level != TBackupFile::clNone && data.size() > 100)
        QVERIFY(lengths.first() > 0);  // table data shrinks

    percents.clear();
    QVERIFY(back.Restore(path("out.bsz"), path("back")));
    QCOMPARE(readAll(path("back/STOCK.db")), data);
    // Restore puts back the stored DOS time, which equals kStamp because its seconds are even.
    QCOMPARE(QFileInfo(path("back/STOCK.db")).lastModified(), kStamp);
    QCOMPARE(percents.last(), 100);
    // A single-volume restore into a new folder asks nothing.
    QVERIFY(dialogs_->asked.isEmpty());
}

void tst_backupfile::layoutOfAWrittenArchive() {
    // Stored names become this program folder name joined with the path below the working folder,
    // written with backslashes; the pattern below uses a backslash as well.
    setProgramFolderName(QStringLiteral("C:\\POS"));
    const QString arabic = QStringLiteral("\u0645\u062e\u0632\u0648\u0646.db");  // "stock" in Arabic
    const QByteArray small = "abcabcabcabcabcabcabcabc";
    QVERIFY(writeAll(path("export/") + arabic, small, kStamp));
    QVERIFY(writeAll(path("export/b.db"), QByteArray(), kStamp));
    QVERIFY(QDir().mkpath(path("export/folder.db")));  // a folder the pattern matches

    TBackupFile back;
    back.BackupTitle = QStringLiteral("Till 7");
    back.SaveFileID = true;
    QVERIFY(back.Backup({path("export\\*.db")}, path("out.bsz")));
    const Parsed p = parse(readAll(path("out.bsz")));
    QCOMPARE(p.title, QByteArray("Till 7"));
    QCOMPARE(p.count, 3);  // two files and the folder, not the list
    QCOMPARE(p.entries.size(), 3);

    const QByteArray arabicName =
        QByteArray("C:\\POS\\export\\") + "\xe3\xce\xd2\xe6\xe4.db";  // windows-1256
    // Each list line is the stored name, a tab, the DOS time, "=", the size and CRLF, in name
    // order; the folder gets no line. The header's total then is the 24 data bytes plus the list's
    // length.
    const QByteArray list = "C:\\POS\\export\\b.db\t" + QByteArray::number(toDosTime(kStamp)) + "=0\r\n" +
                            arabicName + "\t" + QByteArray::number(toDosTime(kStamp)) + "=24\r\n";
    QCOMPARE(p.total, qint32(small.size() + list.size()));
    QCOMPARE(p.entries[0].name, QByteArray("FILE:LIST"));
    QCOMPARE(p.entries[1].name, QByteArray("C:\\POS\\export\\b.db"));  // name order
    QCOMPARE(p.entries[2].name, arabicName);
    for (const Entry& e : p.entries) {
        // Every part, the list's included, is written with the "EC2\0" tag.
        QCOMPARE(e.tags, QList<QByteArray>{QByteArray("EC2\0", 4)});
        if (e.name != "FILE:LIST") QCOMPARE(e.time, toDosTime(kStamp));
    }
    QCOMPARE(p.entries[1].blocks[0], QList<qint32>{});  // an empty file: a part without blocks
    QVERIFY(p.entries[2].blocks[0].size() == 1 && p.entries[2].blocks[0][0] > 0);
    // The DOS packing: year offset, month, day, hour and minute in their bit fields, and seconds
    // halved in the low five bits, so 52 seconds becomes 26.
    QCOMPARE(toDosTime(kStamp), qint32((46 << 25) | (3 << 21) | (14 << 16) | (9 << 11) | (26 << 5) | 26));

    // The list holds what the text above says, and is never restored as a file.
    QVERIFY(back.Restore(path("out.bsz"), path("back/")));
    // Names are decoded back from the code page, so the Arabic name returns unchanged.
    QCOMPARE(QDir(path("back")).entryList(QDir::Files, QDir::Name), (QStringList{"b.db", arabic}));
    QCOMPARE(readAll(path("back/") + arabic), small);

    // Without a target folder every file goes back to its stored place.
    QVERIFY(QFile::remove(path("export/b.db")));
    // The stored "C:\POS" prefix maps back onto the working folder because the program folder name
    // is still set.
    QVERIFY(back.Restore(path("out.bsz"), QString()));
    QVERIFY(QFileInfo::exists(path("export/b.db")));
}

// A block is a zlib stream whenever the stream fits in 16,384 bytes, also when it is larger
// than the piece; only a stream that does not fit leaves the piece stored as it is.
// "+" stands for any zlib block, a number for a block of that signed length.
void tst_backupfile::piecesAreZlibWhenTheStreamFits_data() {
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("level");
    QTest::addColumn<QString>("blocks");
    const int fast = TBackupFile::clFastest;
    const int none = TBackupFile::clNone;
    // "hello\r\n" gives a 15-byte stream (2 header bytes, the deflate data, 4 check bytes), larger
    // than its 7-byte piece yet still used.
    QTest::newRow("short text") << QByteArray("hello\r\n") << fast << "+15";
    QTest::newRow("random piece") << randomBytes(16384, 9) << fast << "-16384";
    QTest::newRow("random, short last piece") << randomBytes(20000, 9) << fast << "-16384 +";
    // Under clNone a zlib stream of a full piece needs 16,384 + 11 bytes and does not fit, so the
    // piece is kept as it is.
    QTest::newRow("no compression, full piece") << tableLike(16384) << none << "-16384";
    // A 100-byte piece at clNone becomes a stored-deflate stream: 2 header bytes, 5 block header
    // bytes, the 100 bytes and 4 check bytes, 111 in all.
    QTest::newRow("no compression, short piece") << tableLike(100) << none << "+111";
}

void tst_backupfile::piecesAreZlibWhenTheStreamFits() {
    QFETCH(QByteArray, data);
    QFETCH(int, level);
    QFETCH(QString, blocks);
    QVERIFY(writeAll(path("src/a.db"), data, kStamp));
    TBackupFile back;
    back.CompressionLevel = TBackupFile::TCompressionLevel(level);
    QVERIFY(back.Backup({path("src/a.db")}, path("a.bsz")));
    QStringList got;
    const QStringList wanted = blocks.split(u' ');
    const QList<qint32> lengths = parse(readAll(path("a.bsz"))).entries.value(0).blocks.value(0);
    for (qsizetype i = 0; i < lengths.size(); ++i) {
        // A "+" in the wanted text accepts any positive length; every other length is printed with
        // its sign, so "+15" must match exactly and a stored piece where "+" was wanted fails.
        const bool anyZlib = wanted.value(i) == QLatin1String("+") && lengths[i] > 0;
        got << (anyZlib ? QStringLiteral("+") : QString::asprintf("%+d", lengths[i]));
    }
    QCOMPARE(got.join(u' '), blocks);
    QVERIFY(back.Restore(path("a.bsz"), path("back")));
    QCOMPARE(readAll(path("back/a.db")), data);
}

void tst_backupfile::starDotStarMatchesEveryName() {
    // Names with no extension, "README" and "x", check that "*.*" does not need a dot.
    for (const char* name : {"README", "a.db", "stock.DB", "x"}) QVERIFY(writeAll(path("src/") + name, name));
    TBackupFile back;
    QVERIFY(back.Backup({path("src/*.*")}, path("all.bsz")));
    const Parsed p = parse(readAll(path("all.bsz")));
    QCOMPARE(p.count, 4);
    QVERIFY(back.Restore(path("all.bsz"), path("back")));
    QCOMPARE(QDir(path("back")).entryList(QDir::Files, QDir::Name),
             (QStringList{"README", "a.db", "stock.DB", "x"}));
    // "x.*" takes "x" with any extension or none.
    QVERIFY(back.Backup({path("src/x.*")}, path("x.bsz")));
    QCOMPARE(parse(readAll(path("x.bsz"))).count, 1);
}

// till.conf's archive_codepage decides how names are stored; a code page that is not a
// single-byte one is refused and the default stays.
void tst_backupfile::codePageFromTheSettingsFile() {
    setProgramFolderName(QStringLiteral("C:\\POS"));
    // With no till.conf in the working folder the default code page is used.
    QCOMPARE(archiveCodePage(), QStringLiteral("windows-1256"));
    QVERIFY(
        writeAll(path("till.conf"), "# names as the sites store them\narchive_codepage = windows-1252\n"));
    QCOMPARE(platform::readTillConfig().archiveCodePage, QStringLiteral("windows-1252"));
    QVERIFY(writeAll(path("src/caf\u00e9.db"), "x"));
    TBackupFile back;
    // The code page is read from the settings when the TBackupFile is constructed, so it must be
    // created after till.conf is written.
    QCOMPARE(back.CodePage, QStringLiteral("windows-1252"));
    QVERIFY(back.Backup({path("src/*.db")}, path("a.bsz")));
    // The name's é is stored as its single windows-1252 byte, not in UTF-8.
    QCOMPARE(parse(readAll(path("a.bsz"))).entries.value(0).name, QByteArray("C:\\POS\\src\\caf\xe9.db"));

    for (const char* bad : {"UTF-8", "no-such-page"}) {
        QVERIFY(writeAll(path("till.conf"), QByteArray("archive_codepage = ") + bad + "\n"));
        // UTF-8 is multi-byte and the other name is unknown; both make readTillConfig throw, while
        // archiveCodePage() keeps returning the default.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, platform::readTillConfig());
        QCOMPARE(archiveCodePage(), QStringLiteral("windows-1256"));
    }
}

void tst_backupfile::goldenArchiveRestores() {
    const QByteArray first = "hello, till ";
    const QByteArray second = "stored";
    const QByteArray old = "abcabcabc" + QByteArray(20, 'z');
    // Older block: flag, control word 0b0001 0000 0000 0000 over items: a b c, copy(3, 6), run(20 x 'z')
    // -> literals a,b,c (bits 0), copy item (bit 1), run item (bit 1).
    const QByteArray lzrw = QByteArray("\x40", 1) + QByteArray("\x18\x00", 2) + "abc" +
                            QByteArray("\x00\x33", 2) + QByteArray("\x00\x00\x04z", 4);
    const qint32 time = toDosTime(kStamp);
    // Hand-built header: title, a total of the three files' data bytes, and a count of 3.
    QByteArray a = text("golden") + le(qint32(first.size() + second.size() + old.size())) + le(3);
    // The list entry has time 0 and one stored three-byte block; restore must skip it, not write
    // it as a file.
    a += text("FILE:LIST") + le(0) + QByteArray("EC2\0", 4) + le(-3) + "x\r\n" + le(0);
    a += text("C:\\POS\\DATA\\one.db") + le(time) + QByteArray("EC2\0", 4);
    const QByteArray z = zlibStream(first);
    // one.db is split into a zlib block and a stored block, so its content is their concatenation.
    a += le(qint32(z.size())) + z + le(-qint32(second.size())) + second + le(0);
    // The "ECS\0" part has a different layout: a length covering four more bytes plus the block,
    // the block's own length, then one older compressed block.
    a += text("D:/other/old.db") + le(time) + QByteArray("ECS\0", 4) + le(qint32(4 + lzrw.size())) +
         le(qint32(lzrw.size())) + lzrw;
    a += le(0);
    QVERIFY(writeAll(path("golden.bsz"), a));

    TBackupFile back;
    QStringList asked;
    // Restore reports each file's name and stored time before writing it; the restore flag arrives
    // already true.
    back.OnRestoreFile = [&](TBackupFile&, QString& name, qint32 fa, bool& restore) {
        asked << QFileInfo(name).fileName();
        QCOMPARE(fa, time);
        QVERIFY(restore);
    };
    QVERIFY(back.Restore(path("golden.bsz"), path("t")));
    QCOMPARE(asked, (QStringList{"one.db", "old.db"}));
    QCOMPARE(readAll(path("t/one.db")), first + second);
    QCOMPARE(readAll(path("t/old.db")), old);
    QCOMPARE(QFileInfo(path("t/old.db")).lastModified(), kStamp);
    QVERIFY(!QFileInfo::exists(path("t/FILE:LIST")));

    // With full paths kept, the drive and program prefix are dropped but the folders below are
    // recreated under the target.
    back.RestoreFullPath = true;
    QVERIFY(back.Restore(path("golden.bsz"), path("full")));
    QCOMPARE(readAll(path("full/POS/DATA/one.db")), first + second);
    QCOMPARE(readAll(path("full/other/old.db")), old);
}

void tst_backupfile::lzrwBlocks_data() {
    QTest::addColumn<QByteArray>("block");
    QTest::addColumn<QByteArray>("expected");
    QTest::addColumn<bool>("valid");
    QTest::newRow("stored") << QByteArray("\x80raw", 4) << QByteArray("raw") << true;
    QTest::newRow("literals") << QByteArray("\x40\x00\x00xyz", 6) << QByteArray("xyz") << true;
    QTest::newRow("overlapping copy") << QByteArray(
                                             "\x40\x40\x00"
                                             "a\x00\x15",
                                             6)
                                      << QByteArray(9, 'a') << true;
    // 17 literals: the second control word follows the sixteenth item.
    QTest::newRow("two groups") << QByteArray(
                                       "\x40\x00\x00"
                                       "abcdefghijklmnop\x00\x00q",
                                       22)
                                << QByteArray("abcdefghijklmnopq") << true;
    QTest::newRow("copy before start") << QByteArray("\x40\x80\x00\x00\x50", 5) << QByteArray() << false;
    QTest::newRow("cut item") << QByteArray("\x40\x80\x00\x01", 4) << QByteArray() << false;
    QTest::newRow("run beyond 32 KB") << QByteArray(
                                             "\x40\x80\x00\x00\x0f\xff"
                                             "a",
                                             7)
                                      << QByteArray() << false;
}

void tst_backupfile::lzrwBlocks() {
    QFETCH(QByteArray, block);
    QFETCH(QByteArray, expected);
    QFETCH(bool, valid);
    // For each invalid row the call must return no value rather than partial output; valid rows
    // must decode exactly.
    const auto out = lzrw1khDecompress(block, 4096);
    QCOMPARE(out.has_value(), valid);
    if (valid) QCOMPARE(*out, expected);
}

void tst_backupfile::volumesAndTheReaskedDisk() {
    const QByteArray data = randomBytes(100000, 3);
    QVERIFY(writeAll(path("src/big.db"), data, kStamp));
    QVERIFY(writeAll(path("src/after.db"), "tail", kStamp));

    TBackupFile back;
    // 100,000 random bytes plus "tail" spread over four volumes of at most 40,000 bytes each.
    back.MaxSize = 40000;
    QList<quint16> disks;
    back.OnNeedDisk = [&](TBackupFile&, quint16 id, bool&) { disks << id; };
    QVERIFY(back.Backup({path("src/*.db")}, path("x.bsz")));
    // The handler is called only for volumes after the first, numbered from 2.
    QCOMPARE(disks, (QList<quint16>{2, 3, 4}));
    for (const char* v : {"x.bsz", "x.002", "x.003", "x.004"}) {
        QVERIFY2(QFileInfo::exists(path(v)), qPrintable(v));
        QVERIFY(QFileInfo(path(v)).size() <= 40000);
    }
    // A continuation volume starts directly with a part tag, without a header.
    QVERIFY(readAll(path("x.002")).startsWith(QByteArray("EC2\0", 4)));
    const Parsed first = parse(readAll(path("x.bsz")));
    QCOMPARE(first.entries.last().name, QByteArray("NEXT:DISK002"));

    // Restore without a handler: the question comes back while volume 2 is missing.
    QVERIFY(QFile::rename(path("x.002"), path("aside")));
    int asks = 0;
    // Accepts every question; the second confirm puts volume 2 back, so disk 2 is asked twice and
    // the restore then goes on through disks 3 and 4, four confirms in all.
    dialogs_->fallback = [&](const ui::Question& q) {
        ui::Answer a;
        a.accepted = true;
        if (q.kind != QLatin1String("confirm")) return a;
        if (++asks == 2) QFile::rename(path("aside"), path("x.002"));
        return a;
    };
    TBackupFile reader;
    QVERIFY(reader.Restore(path("x.bsz"), path("back")));
    QCOMPARE(readAll(path("back/big.db")), data);
    QCOMPARE(readAll(path("back/after.db")), QByteArray("tail"));
    QCOMPARE(QFileInfo(path("back/big.db")).lastModified(), kStamp);
    QStringList questions;
    for (const auto& q : dialogs_->asked) questions << q.text;
    QCOMPARE(questions.mid(0, 3), (QStringList{"Please insert disk 2 and click OK to continue.",
                                               "Please insert disk 2 and click OK to continue.",
                                               "Please insert disk 3 and click OK to continue."}));
    QCOMPARE(asks, 4);
}

void tst_backupfile::cancellingTheNextDisk() {
    const QByteArray data = randomBytes(60000, 4);
    QVERIFY(writeAll(path("src/big.db"), data));
    TBackupFile back;
    back.MaxSize = 40000;
    // An empty handler lets the backup go on to the next volume without asking.
    back.OnNeedDisk = [](TBackupFile&, quint16, bool&) {};
    QVERIFY(back.Backup({path("src/big.db")}, path("x.bsz")));

    // Cancelled while restoring: the existing file stays as it was, no message.
    QVERIFY(writeAll(path("back/big.db"), "precious"));
    // Refusing the next disk makes Restore return false before the partly read file replaces the
    // existing one.
    back.OnNeedDisk = [](TBackupFile&, quint16, bool& cont) { cont = false; };
    QVERIFY(!back.Restore(path("x.bsz"), path("back")));
    QCOMPARE(readAll(path("back/big.db")), QByteArray("precious"));
    QVERIFY(dialogs_->messages().isEmpty());

    // Cancelled while writing (the disk box answered Cancel): false, and no broken volumes left.
    back.OnNeedDisk = nullptr;
    // Without a handler the disk question goes to the dialog, and cancelling it stops the backup
    // and removes the volumes written.
    dialogs_->cancel(QStringLiteral("confirm"));
    QVERIFY(!back.Backup({path("src/big.db")}, path("y.bsz")));
    QVERIFY(!QFileInfo::exists(path("y.bsz")));
    QVERIFY(dialogs_->messages().isEmpty());
}

void tst_backupfile::restoreModes_data() {
    QTest::addColumn<int>("mode");
    // The archived copy is dated an hour after kStamp, so targets 0, 3600 and 7200 are older, the
    // same and newer.
    QTest::addColumn<int>("target");  // -1 missing, else seconds relative to the stored time
    QTest::addColumn<bool>("restored");
    const struct {
        TBackupFile::TRestoreMode mode;
        const char* name;
        bool missing, older, same, newer;
    } table[] = {
        {TBackupFile::rmAll, "all", true, true, true, true},
        {TBackupFile::rmNoOverwrite, "no overwrite", true, false, false, false},
        {TBackupFile::rmNewer, "newer", true, true, false, false},
        {TBackupFile::rmExisting, "existing", false, true, true, true},
        {TBackupFile::rmExistingNewer, "existing newer", false, true, false, false},
    };
    for (const auto& row : table) {
        QTest::addRow("%s, missing", row.name) << int(row.mode) << -1 << row.missing;
        QTest::addRow("%s, older", row.name) << int(row.mode) << 0 << row.older;
        QTest::addRow("%s, same", row.name) << int(row.mode) << 3600 << row.same;
        QTest::addRow("%s, newer", row.name) << int(row.mode) << 7200 << row.newer;
    }
}

void tst_backupfile::restoreModes() {
    QFETCH(int, mode);
    QFETCH(int, target);
    QFETCH(bool, restored);
    const QDateTime stored = kStamp.addSecs(3600);
    QVERIFY(writeAll(path("src/a.db"), "archived", stored));
    TBackupFile back;
    QVERIFY(back.Backup({path("src/a.db")}, path("a.bsz")));
    if (target >= 0) QVERIFY(writeAll(path("dst/a.db"), "local", kStamp.addSecs(target)));
    back.RestoreMode = TBackupFile::TRestoreMode(mode);
    QVERIFY(back.Restore(path("a.bsz"), path("dst")));
    // The expected text: archived when restored, the readAll sentinel when the file never existed,
    // else the local copy.
    const QByteArray expected = restored ? "archived" : target < 0 ? "<missing>" : "local";
    QCOMPARE(readAll(path("dst/a.db")), expected);
}

void tst_backupfile::restoreTargets() {
    QVERIFY(writeAll(path("src/a.db"), "one"));
    QVERIFY(writeAll(path("src/b.db"), "two"));
    TBackupFile back;
    QVERIFY(back.Backup({path("src/*.db")}, path("a.bsz")));
    QVERIFY(back.Restore(path("a.bsz"), path("x")));
    // A trailing slash on the target gives the same result as none.
    QVERIFY(back.Restore(path("a.bsz"), path("y") + "/"));
    QCOMPARE(QDir(path("x")).entryList(QDir::Files), QDir(path("y")).entryList(QDir::Files));

    // The event may rename a file or refuse it.
    back.OnRestoreFile = [&](TBackupFile&, QString& name, qint32, bool& restore) {
        // A name changed in the event is where the file is written; clearing the flag skips the
        // file.
        if (name.endsWith("a.db")) name = path("z/renamed.db");
        if (name.endsWith("b.db")) restore = false;
    };
    QVERIFY(back.Restore(path("a.bsz"), path("z")));
    QCOMPARE(QDir(path("z")).entryList(QDir::Files), QStringList{"renamed.db"});

    // A missing archive: false, no message, no event.
    int events = 0;
    back.OnProgress = [&](TBackupFile&, const QString&, int, bool&) { ++events; };
    QVERIFY(!back.Restore(path("none.bsz"), path("z")));
    QCOMPARE(events, 0);
    QVERIFY(dialogs_->asked.isEmpty());

    // Stopping from the progress event.
    back.OnRestoreFile = nullptr;
    // Only events that name a file stop the restore, which then returns false.
    back.OnProgress = [](TBackupFile&, const QString& name, int, bool& cont) {
        if (!name.isEmpty()) cont = false;
    };
    QVERIFY(!back.Restore(path("a.bsz"), path("w")));
}

void tst_backupfile::damagedArchivesAreRejectedSafely() {
    const QByteArray data = tableLike(50000);
    QVERIFY(writeAll(path("src/a.db"), data));
    TBackupFile back;
    QVERIFY(back.Backup({path("src/a.db")}, path("good.bsz")));
    const QByteArray good = readAll(path("good.bsz"));
    QVERIFY(writeAll(path("dst/a.db"), "precious"));

    // Runs a restore of `archive`; true when it was refused (false or an archive error).
    auto refused = [&](const QByteArray& archive) {
        writeAll(path("bad.bsz"), archive);
        try {
            return !back.Restore(path("bad.bsz"), path("dst"));
        } catch (const EBackupError&) {
            return true;
        } catch (const EZlibError&) {
            return true;
        }
    };

    // Every cut of the archive is refused and leaves the existing file whole.
    for (qsizetype cut = 0; cut < good.size(); cut += (cut < 64 ? 1 : 97)) {
        QVERIFY2(refused(good.left(cut)), qPrintable(QString::number(cut)));
        QCOMPARE(readAll(path("dst/a.db")), QByteArray("precious"));
    }
    // The first part tag; the block length follows it at +4 and the block data at +8.
    const qsizetype at = good.indexOf(QByteArray("EC2\0", 4));
    QVERIFY(at > 0);

    QByteArray badTag = good;
    badTag[at + 2] = '9';
    QVERIFY(refused(badTag));
    QByteArray oversized = good;
    // A length one over the 16,384-byte maximum of a block.
    qToLittleEndian<qint32>(16385, oversized.data() + at + 4);
    QVERIFY(refused(oversized));
    QByteArray negativeName = good;
    qToLittleEndian<qint32>(-5, negativeName.data() + 12);
    QVERIFY(refused(negativeName));
    QByteArray brokenStream = good;
    // Flips bits two bytes into the first block's data, past a zlib stream's two-byte header,
    // inside the compressed data.
    brokenStream[at + 8 + 2] = char(brokenStream[at + 8 + 2] ^ 0x55);
    QVERIFY(refused(brokenStream));
    QCOMPARE(readAll(path("dst/a.db")), QByteArray("precious"));

    // Bytes changed at random: never a crash, never an error other than the archive's own.
    QRandomGenerator g(11);
    // The results are ignored: the only demand is no crash and no foreign exception, and
    // afterwards the good archive must still restore.
    for (int i = 0; i < 300; ++i) {
        QByteArray damaged = good;
        for (int k = 0; k < 3; ++k) damaged[g.bounded(int(damaged.size()))] = char(g.bounded(256));
        refused(damaged);
    }
    QVERIFY(back.Restore(path("good.bsz"), path("dst")));
    QCOMPARE(readAll(path("dst/a.db")), data);
}

// A file spread over two volumes whose volume change is damaged: the file already there
// stays whole and nothing else is left beside it.
void tst_backupfile::damagedVolumeChangeKeepsTheOldFile_data() {
    // Written from four bytes before the name, so the length field is replaced along with the
    // name.
    QTest::addColumn<QByteArray>("replacement");  // written over the entry's length and name
    QTest::addRow("name") << (le(12) + "NEXT:DISQ002");
    QTest::addRow("length read as the end") << (le(0) + "NEXT:DISK002");
    QTest::addRow("number") << (le(12) + "NEXT:DISKx02");
}

void tst_backupfile::damagedVolumeChangeKeepsTheOldFile() {
    QFETCH(QByteArray, replacement);
    QVERIFY(writeAll(path("src/big.db"), randomBytes(60000, 4)));
    TBackupFile back;
    back.MaxSize = 40000;
    back.OnNeedDisk = [](TBackupFile&, quint16, bool&) {};
    QVERIFY(back.Backup({path("src/big.db")}, path("x.bsz")));
    QByteArray first = readAll(path("x.bsz"));
    const qsizetype at = first.lastIndexOf("NEXT:DISK002");
    QVERIFY(at > 4);
    // The replacement has the same size as what it covers, so the rest of the volume stays in
    // place.
    first.replace(at - 4, replacement.size(), replacement);
    QVERIFY(writeAll(path("x.bsz"), first));
    QVERIFY(writeAll(path("back/big.db"), "precious"));

    bool restored = false;
    try {
        restored = back.Restore(path("x.bsz"), path("back"));
    } catch (const EBackupError& e) {
        qInfo("refused: %s", e.what());
    }
    QVERIFY(!restored);
    QCOMPARE(readAll(path("back/big.db")), QByteArray("precious"));
    // Hidden files are listed too, so a temporary file left from the failed restore would show.
    QCOMPARE(QDir(path("back")).entryList(QDir::Files | QDir::Hidden), QStringList{"big.db"});
}

void tst_backupfile::writeFailures() {
    QVERIFY(writeAll(path("src/a.db"), "x"));
    TBackupFile back;
    // A target folder that does not exist makes Backup throw instead of returning false.
    QVERIFY_THROWS_EXCEPTION(EBackupError, back.Backup({path("src/a.db")}, path("no/such/folder/a.bsz")));

    // A volume that cannot be made: "Cannot write to archive", and no broken volumes left behind.
    QVERIFY(writeAll(path("src/big.db"), randomBytes(60000, 5)));
    QVERIFY(QDir().mkpath(path("out")));
    back.MaxSize = 40000;
    // Removing the output folder when the next disk is requested makes the second volume
    // impossible to create.
    back.OnNeedDisk = [&](TBackupFile&, quint16, bool&) { QDir(path("out")).removeRecursively(); };
    QVERIFY(!back.Backup({path("src/big.db")}, path("out/a.bsz")));
    QCOMPARE(dialogs_->messages(), QStringList{"Cannot write to archive"});
    QVERIFY(!QFileInfo::exists(path("out")));
}

void tst_backupfile::incrementalBackup() {
    QVERIFY(writeAll(path("src/a.db"), "one"));
    QVERIFY(writeAll(path("src/b.db"), "two"));
    TBackupFile back;
    back.setBackupMode(TBackupFile::bmIncremental);
    // Switching to incremental mode also turns on SetArchiveFlag, which the backup then uses to
    // clear each file's archive attribute.
    QVERIFY(back.SetArchiveFlag);
    QVERIFY(back.Backup({path("src/*.db")}, path("1.bsz")));
    // A set attribute after the backup means it could not be cleared here, and the incremental
    // part cannot be tested.
    if (TBackupFile::archiveAttribute(path("src/a.db"))) QSKIP("no extended attributes on this file system");
    QVERIFY(writeAll(path("src/b.db"), "changed", QDateTime::currentDateTime().addSecs(5)));
    QVERIFY(back.Backup({path("src/*.db")}, path("2.bsz")));
    const Parsed p = parse(readAll(path("2.bsz")));
    // Only the rewritten b.db, whose archive attribute is set again by the write, is taken.
    QCOMPARE(p.count, 1);
    QCOMPARE(p.entries.size(), 1);
    QVERIFY(p.entries[0].name.endsWith("b.db"));
    back.setBackupMode(TBackupFile::bmAll);
    // Switching back to bmAll leaves SetArchiveFlag on.
    QVERIFY(back.SetArchiveFlag);
}

QTEST_GUILESS_MAIN(tst_backupfile)
#include "tst_backupfile.moc"
