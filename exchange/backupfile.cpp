/*
 * Writes and reads the till's archive format for TBackupFile. Backup gathers files by pattern, and
 * by their archive attribute in incremental mode, and may prepend a file-ID list. A BackupRun then
 * writes a header holding the title, the total size and the file count, followed, for each file,
 * by its name, its DOS time and its parts of 16 KiB blocks, each packed with zlib or stored raw. A
 * full volume ends with a NEXT:DISK entry, and writing continues in a numbered volume. Restore
 * reads the same layout with RestoreRun, also accepting older ECS parts, and writes each file to a
 * temporary file that is renamed into place only once it is whole. Both runs keep their first
 * error, stop through cont, and report progress and disk requests through TBackupFile's callbacks.
 */
#include "exchange/backupfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QtEndian>
#include <cstdio>

#include <sys/xattr.h>
#include <zlib.h>

#include <memory>

#include "exchange/archivenames.h"
#include "exchange/lzrw1kh.h"
#include "platform/dialogs.h"
#include "platform/paths.h"

namespace exchange {

namespace {

// kPiece bounds both a plain block and its packed output buffer.
constexpr int kPiece = 16384;  // bytes of a file per block
// A volume counts as full once fewer than this many bytes remain below MaxSize, which leaves room
// for one more block with its length and tags.
constexpr int kVolumeReserve = kPiece + 100;
constexpr int kMaxNameLength = 32767;  // longer names mean a damaged archive
// One more than kLzrwMaxOutput; getOldPart refuses any longer block.
constexpr int kMaxOldBlock = kLzrwMaxOutput + 1;
// Reserved entry names: FILE:LIST marks the file-ID list, and NEXT:DISK followed by three digits
// ends a volume.
const QByteArray kFileList = QByteArrayLiteral("FILE:LIST");
const QByteArray kNextDisk = QByteArrayLiteral("NEXT:DISK");
// Incremental backups compare this attribute with the file's current time; it holds the
// modification time, in milliseconds, at which the file was last archived.
const char* const kArchivedAttribute = "user.till.archived";

const QString kCannotWrite = QStringLiteral("Cannot write to archive");
const QString kCannotRead = QStringLiteral("Cannot read archive");
const QString kCannotReadFile = QStringLiteral("Cannot read file");
const QString kInvalidType = QStringLiteral("Invalid archive type");
const QString kCompressionError = QStringLiteral("Compression error");
const QString kNoFileIds = QStringLiteral("Cannot create temporary file to save the file IDs");

// The archive ended before its end tag.
class EArchiveEnded : public EBackupError {
public:
    // Thrown on a short read. readPartGuarded lets it through, so a cut archive is not taken for
    // one bad file.
    EArchiveEnded() : EBackupError(kCannotRead) {}
};
// The restored file could not be written.
class ETargetError : public EBackupError {
public:
    // Thrown by deliver when the pending file cannot take the data.
    ETargetError() : EBackupError(kCannotReadFile) {}
};

// Processes pending events between blocks so the screen keeps responding. Without an application
// object it does nothing.
void letUiBreathe() {
    if (QCoreApplication::instance()) QCoreApplication::processEvents();
}

// A total of zero or less reads as finished; 5000 of 20000 gives 25.
int percent(qint64 done, qint64 total) {
    if (total <= 0 || done >= total) return 100;
    return int(done * 100 / total);
}

}  // namespace

// ---------------------------------------------------------------------------
// Writing

struct BackupRun {
    // The component whose settings and callbacks the run uses.
    TBackupFile& c;
    // A false cont stops every loop; error keeps only the first failure's text.
    bool cont = true;
    QString error;
    // total is the byte count of every file to write, done the bytes read so far; both feed
    // progress.
    qint64 total = 0, done = 0;
    // Volume 1 is the archive name itself; later volumes take numbered names.
    int volume = 1;
    QString archiveName;
    QString currentName;
    QFile archive;
    QStringList written;  // volume files of this run
    // One deflate state, reused for every piece through deflateReset. zReady tells the destructor
    // whether deflateEnd is due.
    z_stream zs{};
    bool zReady = false;
    // piece holds the plain input and packed the zlib output, each kPiece bytes.
    QByteArray piece = QByteArray(kPiece, Qt::Uninitialized);
    QByteArray packed = QByteArray(kPiece, Qt::Uninitialized);

    explicit BackupRun(TBackupFile& component) : c(component) {}
    ~BackupRun() {
        if (zReady) deflateEnd(&zs);
    }

    // Later failures only clear cont; the first text stays.
    void fail(const QString& text) {
        if (error.isEmpty()) error = text;
        cont = false;
    }

    // A short write throws, and putPart or Backup turns it into fail.
    void put(const char* data, qint64 n) {
        if (archive.write(data, n) != n) throw EBackupError(kCannotWrite);
    }
    // Every integer is 32-bit little-endian.
    void putInt(qint32 v) {
        char b[4];
        qToLittleEndian(v, b);
        put(b, 4);
    }
    // A text is its length followed by its bytes, with no terminator.
    void putText(const QByteArray& t) {
        putInt(qint32(t.size()));
        put(t.constData(), t.size());
    }

    // Truncates any existing file. Every opened volume is remembered so that a failed run can
    // delete it.
    void openVolume(const QString& name) {
        archive.setFileName(name);
        if (!archive.open(QIODevice::WriteOnly | QIODevice::Truncate)) throw EBackupError(kCannotWrite);
        written.append(name);
    }
    // Flushes before closing, so an error that shows only on flush still fails the volume.
    void closeVolume() {
        if (!archive.isOpen()) return;
        const bool flushed = archive.flush();
        archive.close();
        if (!flushed) throw EBackupError(kCannotWrite);
    }

    // One piece: a zlib stream whenever the stream fits in a piece's room (even when it comes
    // out a little larger than the piece), else the piece as it is.
    void putPiece(qsizetype n) {
        // The stream is set up once at the component's level and reset for each piece, so every
        // piece is a separate stream that a reader can inflate on its own.
        if (!zReady) {
            if (deflateInit(&zs, c.zlibLevel()) != Z_OK) throw EBackupError(kCannotWrite);
            zReady = true;
        } else if (deflateReset(&zs) != Z_OK) {
            throw EBackupError(kCannotWrite);
        }
        zs.next_in = reinterpret_cast<Bytef*>(piece.data());
        zs.avail_in = uInt(n);
        zs.next_out = reinterpret_cast<Bytef*>(packed.data());
        zs.avail_out = uInt(kPiece);
        // With output capped at kPiece, Z_STREAM_END means the packed piece fit, and a positive
        // length marks it packed. Z_OK or Z_BUF_ERROR means it did not fit, and a negative length
        // marks raw bytes, for example -16384 for a full piece of incompressible data.
        const int r = deflate(&zs, Z_FINISH);
        if (r == Z_STREAM_END) {
            putInt(qint32(zs.total_out));
            put(packed.constData(), qint64(zs.total_out));
        } else if (r == Z_OK || r == Z_BUF_ERROR) {
            putInt(-qint32(n));
            put(piece.constData(), n);
        } else {
            // Any other zlib result stops the run with a compression error, and nothing is written
            // for this piece.
            fail(kCompressionError);
        }
    }

    // One part of the file; afterwards the next volume when this one is full.
    void putPart(QFile& source, qint64& remaining, bool freshVolume) {
        try {
            // A part is the tag "EC2\0", then its pieces, then a zero length.
            put("EC2\0", 4);
            int blocks = 0;
            while (remaining > 0 && cont) {
                // MaxSize 0 means no limit. On a fresh volume the first block is written even when
                // the volume is already full, so a tiny MaxSize still makes progress instead of
                // asking for disk after disk.
                const bool full = c.MaxSize != 0 && archive.pos() >= qint64(c.MaxSize) - kVolumeReserve;
                if (full && !(freshVolume && blocks == 0)) break;
                const qint64 n = source.read(piece.data(), std::min<qint64>(kPiece, remaining));
                // A read of zero or less while bytes are still expected means the file shrank or
                // failed, and that is an error.
                if (n <= 0) throw EBackupError(kCannotWrite);
                remaining -= n;
                done += n;
                putPiece(qsizetype(n));
                ++blocks;
                letUiBreathe();
                // The progress callback may clear cont to cancel the run.
                c.progress(currentName, done, total, cont);
            }
        } catch (const EBackupError&) {
            fail(kCannotWrite);
        }
        try {
            // The closing zero is attempted even after a failure, so the part ends as a reader
            // expects.
            putInt(0);
        } catch (const EBackupError& e) {
            qWarning("archive: end of a part: %s", e.what());
            fail(kCannotWrite);
        }
        // Only while bytes remain and the run goes on does writing move to a new volume; putFile
        // then calls putPart again for the rest.
        if (remaining > 0 && cont) nextVolume();
    }

    // Writes, for example, NEXT:DISK002, closes this volume, asks for a disk and opens the
    // numbered volume file. When the disk request is refused, cont becomes false and putFile's
    // loop stops, with no error text.
    void nextVolume() {
        ++volume;
        try {
            putText(kNextDisk + QByteArray::number(volume).rightJustified(3, '0').right(3));
            closeVolume();
        } catch (const EBackupError&) {
            fail(kCannotWrite);
            return;
        }
        if (!c.needDisk(volume, cont)) return;
        try {
            openVolume(TBackupFile::volumeName(archiveName, volume));
        } catch (const EBackupError&) {
            fail(kCannotWrite);
        }
    }

    // An entry is the name text, the DOS time and one or more parts. A file that spans volumes
    // goes on with a new part at the start of the next volume, without repeating its name.
    void putFile(const QString& path, const QByteArray& entryName) {
        QFile source(path);
        if (!source.open(QIODevice::ReadOnly)) {
            fail(kCannotReadFile);
            return;
        }
        currentName = path;
        putText(entryName);
        putInt(toDosTime(QFileInfo(source).lastModified()));
        qint64 remaining = source.size();
        bool freshVolume = false;
        do {
            const int before = volume;
            putPart(source, remaining, freshVolume);
            // Tells the next putPart that it starts a new volume, so its first block is written
            // even if that volume is already at its limit.
            freshVolume = volume != before;
        } while (remaining > 0 && cont);
    }

    // Deletes every volume of this run, including those already closed.
    void removeVolumes() {
        if (archive.isOpen()) archive.close();
        for (const QString& v : written) QFile::remove(v);
    }
};

namespace {

// Every directory entry a pattern matches, as absolute paths, in name order.
QStringList matchPattern(const QString& pattern) {
    QString given = pattern.trimmed();
    // A leading '/' marks a local path; its backslashes become '/', so "/data/export\*.db" splits
    // into a folder and a pattern.
    if (given.startsWith(u'/')) given.replace(u'\\', u'/');  // a local folder followed by "export\*.db"
    const QString local = platform::mapLocalPath(given);
    const QFileInfo info(local);
    QDir dir(info.path());
    // As on the sites' own machines, a name pattern ending in ".*" also matches names without
    // an extension: "*.*" matches every name.
    QStringList filters{info.fileName()};
    if (info.fileName().endsWith(QStringLiteral(".*"))) filters << info.fileName().chopped(2);
    QStringList names;
    const auto entries =
        dir.entryInfoList(filters, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                          QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& e : entries) names.append(QDir::cleanPath(e.absoluteFilePath()));
    return names;
}

}  // namespace
}  // namespace exchange

using namespace exchange;

// CodePage is copied from archiveCodePage() when the component is built, so a later
// setArchiveCodePage does not change it.
TBackupFile::TBackupFile(QObject* parent) : QObject(parent), CodePage(archiveCodePage()) {}
TBackupFile::~TBackupFile() = default;

void TBackupFile::setBackupMode(TBackupMode mode) {
    // Switching into incremental mode turns SetArchiveFlag on, so each file written is marked and
    // left out of the next incremental run. Leaving the mode does not turn it off.
    if (mode == bmIncremental && backupMode_ != bmIncremental) SetArchiveFlag = true;
    backupMode_ = mode;
}

int TBackupFile::zlibLevel() const {
    switch (CompressionLevel) {
        case clNone:
            return 0;
        case clDefault:
            return Z_DEFAULT_COMPRESSION;
        case clMax:
            return 9;
        case clFastest:
            break;
    }
    // clFastest, and any other value, gives level 1.
    return 1;
}

void TBackupFile::progress(const QString& name, qint64 done, qint64 total, bool& cont) {
    // Progress goes out as a percent of bytes.
    if (OnProgress) OnProgress(*this, name, percent(done, total), cont);
}

// Without an OnNeedDisk handler the user is asked in a dialog, and Cancel clears cont. The return
// value is cont itself.
bool TBackupFile::needDisk(int volume, bool& cont) {
    if (OnNeedDisk) {
        OnNeedDisk(*this, quint16(volume), cont);
    } else {
        ui::Question q;
        q.kind = QStringLiteral("confirm");
        q.text = QStringLiteral("Please insert disk %1 and click OK to continue.").arg(volume);
        q.icon = ui::Icon::Information;
        q.choices = {QStringLiteral("OK"), QStringLiteral("Cancel")};
        cont = ui::dialogs().ask(q).accepted;
    }
    return cont;
}

// Replaces the extension after the last separator with the number in three digits: "/x/backup.bak"
// with 2 gives "/x/backup.002", and a name without an extension gets one. Above 999 only the last
// three digits stay, so 1000 gives ".000".
QString TBackupFile::volumeName(const QString& archiveName, int number) {
    const QString digits = QString::number(number).rightJustified(3, u'0').right(3);
    const qsizetype slash = std::max(archiveName.lastIndexOf(u'/'), archiveName.lastIndexOf(u'\\'));
    const qsizetype dot = archiveName.lastIndexOf(u'.');
    const QString stem = dot > slash ? archiveName.left(dot) : archiveName;
    return stem + u'.' + digits;
}

// True means the file needs archiving: it has no attribute, or the stored time differs from its
// current modification time.
bool TBackupFile::archiveAttribute(const QString& path) {
    const QByteArray local = QFile::encodeName(path);
    char stamp[32] = {};
    const ssize_t n = getxattr(local.constData(), kArchivedAttribute, stamp, sizeof stamp - 1);
    if (n <= 0) return true;
    const qint64 modified = QFileInfo(path).lastModified().toMSecsSinceEpoch();
    return QByteArray(stamp, n).toLongLong() != modified;
}

// Stores the current modification time, so any later change makes archiveAttribute true again. A
// failure is only logged, and the file is then archived again next time.
void TBackupFile::clearArchiveAttribute(const QString& path) {
    const QByteArray local = QFile::encodeName(path);
    const QByteArray stamp = QByteArray::number(QFileInfo(path).lastModified().toMSecsSinceEpoch());
    if (setxattr(local.constData(), kArchivedAttribute, stamp.constData(), size_t(stamp.size()), 0) != 0)
        qWarning("archive: cannot clear the archive flag of %s", qPrintable(path));
}

// Files are gathered and their sizes summed before the header is written, because the header
// carries the total size and the file count. The count leaves out the file-ID list; the total
// includes it.
bool TBackupFile::Backup(const QStringList& FileList, const QString& ArchiveName) {
    BackupRun run(*this);
    run.archiveName = platform::mapLocalPath(ArchiveName);

    QStringList names;
    for (const QString& pattern : FileList) {
        if (pattern.trimmed().isEmpty()) continue;
        for (const QString& name : matchPattern(pattern))
            if (backupMode_ == bmAll || archiveAttribute(name)) names.append(name);
    }
    const qint32 fileCount = qint32(names.size());

    // The first progress call, at 0 of 1, lets the caller cancel before anything is written.
    progress(QString(), 0, 1, run.cont);

    std::unique_ptr<QTemporaryFile> fileIds;
    for (const QString& name : names)
        if (QFileInfo(name).isFile()) run.total += QFileInfo(name).size();
    // One line per file: its Windows name, a tab, its DOS time, '=' and its size, each line ending
    // in CR LF.
    if (SaveFileID) {
        QByteArray text;
        for (const QString& name : names) {
            const QFileInfo info(name);
            if (!info.isFile()) continue;
            text += encodeName(toWindowsPath(name), CodePage) + '\t' +
                    QByteArray::number(toDosTime(info.lastModified())) + '=' +
                    QByteArray::number(info.size()) + "\r\n";
        }
        fileIds = std::make_unique<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/FIDXXXXXX"));
        if (fileIds->open() && fileIds->write(text) == text.size() && fileIds->flush()) {
            // The list is written first, under the entry name FILE:LIST.
            names.prepend(fileIds->fileName());
            run.total += text.size();
        } else {
            // Without the list the run stops before any volume is opened.
            run.fail(kNoFileIds);
        }
    }

    bool result = false;
    if (run.cont) {
        try {
            // A failure while writing the header removes what was written and is rethrown to the
            // caller instead of being shown.
            run.openVolume(run.archiveName);
            run.putText(encodeName(BackupTitle, CodePage));
            run.putInt(qint32(run.total));
            run.putInt(fileCount);
        } catch (const EBackupError&) {
            run.removeVolumes();
            throw;
        }
        for (const QString& name : names) {
            if (!run.cont) break;
            if (!QFileInfo(name).isFile()) continue;
            const bool isList = fileIds && name == fileIds->fileName();
            // Catches errors thrown while writing the name and time; errors inside parts are
            // already caught in putPart.
            try {
                run.putFile(name, isList ? kFileList : encodeName(toWindowsPath(name).trimmed(), CodePage));
            } catch (const EBackupError&) {
                run.fail(kCannotWrite);
            }
            // The mark is set only when the file went in without stopping the run, and never on
            // the list.
            if (SetArchiveFlag && run.cont && !isList) clearArchiveAttribute(name);
        }
        if (run.cont) {
            try {
                // A zero length where a name would stand ends the archive.
                run.putInt(0);
                run.closeVolume();
                result = true;
            } catch (const EBackupError&) {
                run.fail(kCannotWrite);
            }
        }
        // An archive that did not reach its end is of no use to anyone: it goes.
        if (!result) run.removeVolumes();
    }

    // Releasing the temporary file deletes the list.
    fileIds.reset();
    // Nothing remains to cancel, so this answer is ignored.
    bool ignored = true;
    progress(QString(), 1, 1, ignored);
    // Only the first error is shown, and only once.
    if (!run.error.isEmpty()) ui::dialogs().message(run.error, ui::Icon::Error);
    return result;
}

// ---------------------------------------------------------------------------
// Reading

namespace exchange {

// The state of one Restore call, mirroring BackupRun.
struct RestoreRun {
    TBackupFile& c;
    bool cont = true;
    QString error;
    qint64 total = 0, done = 0;
    QString archiveName;
    QFile archive;
    z_stream zs{};
    bool zReady = false;
    // block takes the raw input and is big enough for either kind of part; plain takes one
    // inflated piece.
    QByteArray block = QByteArray(kMaxOldBlock, Qt::Uninitialized);
    QByteArray plain = QByteArray(kPiece, Qt::Uninitialized);

    // The file being restored: written to a temporary file beside it and renamed only once
    // all its parts, in every volume, were read.
    std::unique_ptr<QTemporaryFile> pending;
    QString pendingName;
    // Used to stamp the restored file with its archived time when it is put in place.
    qint32 pendingTime = 0;

    explicit RestoreRun(TBackupFile& component) : c(component) {}
    ~RestoreRun() {
        if (zReady) inflateEnd(&zs);
    }

    void fail(const QString& text) {
        if (error.isEmpty()) error = text;
        cont = false;
    }

    void get(char* data, qint64 n) {
        // A short read means the archive ended early.
        if (archive.read(data, n) != n) throw EArchiveEnded();
    }
    qint32 getInt() {
        char b[4];
        get(b, 4);
        return qFromLittleEndian<qint32>(b);
    }
    QByteArray getText(qint32 length) {
        // Lengths outside 0..kMaxNameLength mean damage and are refused before any allocation.
        if (length < 0 || length > kMaxNameLength) throw EBackupError(kCannotRead);
        QByteArray t(length, Qt::Uninitialized);
        get(t.data(), length);
        return t;
    }
    void skip(qint64 n) {
        // The size is checked first, because seeking past the end is not itself an error.
        if (archive.pos() + n > archive.size() || !archive.seek(archive.pos() + n)) throw EArchiveEnded();
    }

    void deliver(const char* data, qint64 n) {
        if (pending->write(data, n) != n) throw ETargetError();
        // Counts bytes for progress; the callback may clear cont.
        done += n;
        c.progress(pendingName, done, total, cont);
    }

    // Each block must be one complete zlib stream that inflates to at most kPiece bytes; anything
    // else throws.
    void inflateBlock(qint32 length) {
        if (!zReady) {
            if (inflateInit(&zs) != Z_OK) throw EDecompressionError();
            zReady = true;
        } else if (inflateReset(&zs) != Z_OK) {
            throw EDecompressionError();
        }
        zs.next_in = reinterpret_cast<Bytef*>(block.data());
        zs.avail_in = uInt(length);
        zs.next_out = reinterpret_cast<Bytef*>(plain.data());
        zs.avail_out = uInt(kPiece);
        if (inflate(&zs, Z_FINISH) != Z_STREAM_END) throw ECompressionError();
    }

    // One part into the pending file, or past it when `restoring` is false.
    void getPart(bool restoring) {
        char tag[4];
        get(tag, 4);
        // The tag is read as four bytes and cut at its first zero, so "EC2\0" compares as "EC2".
        const QByteArray kind = QByteArray(tag, 4).left(int(qstrnlen(tag, 4)));
        if (kind == "ECS") return getOldPart(restoring);
        if (kind != "EC2") throw EBackupError(kInvalidType);
        while (true) {
            const qint32 length = getInt();
            if (length == 0) break;
            // A length beyond ±kPiece cannot come from putPiece and is treated as damage.
            if (length > kPiece || length < -kPiece) throw ECompressionError();
            const qint32 size = length < 0 ? -length : length;
            if (!restoring) {
                // An entry that is not restored is passed over by seeking.
                skip(size);
            } else {
                get(block.data(), size);
                if (length > 0) {
                    inflateBlock(size);
                    deliver(plain.constData(), qint64(zs.total_out));
                } else {
                    deliver(block.constData(), size);
                }
            }
            letUiBreathe();
            if (!cont) break;
        }
    }

    // An ECS part starts with its byte count, followed by blocks, each preceded by its length.
    // Each block takes its length plus four from the count, so a 1000-byte block takes 1004. No
    // end marker follows.
    void getOldPart(bool restoring) {
        qint64 remaining = getInt();
        while (remaining > 0 && cont) {
            const qint32 length = getInt();
            if (length < 0 || length > kMaxOldBlock) throw ECompressionError();
            if (!restoring) {
                skip(length);
            } else {
                get(block.data(), length);
                const auto out = lzrw1khDecompress(QByteArray::fromRawData(block.constData(), length));
                if (!out) throw ECompressionError();
                deliver(out->constData(), out->size());
            }
            remaining -= qint64(length) + 4;
            letUiBreathe();
        }
    }

    // Reads a part; a failure while restoring a file ends the run with "Cannot read file",
    // any other damage leaves as an exception.
    void readPartGuarded() {
        const bool restoring = pending != nullptr;
        if (!restoring) return getPart(false);
        try {
            getPart(true);
        } catch (const EArchiveEnded&) {
            // An early end passes through even while restoring, so it leaves Restore as an
            // exception rather than failing only this file.
            throw;
        } catch (const EBackupError&) {
            // The cut file is dropped, so whatever stands at the target stays as it was.
            dropPending();
            fail(kCannotReadFile);
        } catch (const EZlibError&) {
            dropPending();
            fail(kCannotReadFile);
        }
    }

    // Flushes, sets the time, copies the permissions, closes, then renames over the target. The
    // temporary file is kept from deletion only after a successful rename. A failed flush or time
    // stamp skips the rename and fails the run; an invalid stored time just leaves the time unset.
    void finishPending() {
        if (!pending) return;
        bool ok = pending->flush();
        const QDateTime stamp = fromDosTime(pendingTime);
        if (ok && stamp.isValid()) ok = pending->setFileTime(stamp, QFileDevice::FileModificationTime);
        // The file keeps the rights of the one it replaces (a new one: readable by all).
        const QFileInfo old(pendingName);
        pending->setPermissions(old.exists() ? old.permissions()
                                             : QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                   QFileDevice::ReadUser | QFileDevice::WriteUser |
                                                   QFileDevice::ReadGroup | QFileDevice::ReadOther);
        pending->close();
        // The rename replaces the old file in one step.
        if (ok)
            ok = std::rename(QFile::encodeName(pending->fileName()).constData(),
                             QFile::encodeName(pendingName).constData()) == 0;
        if (ok) pending->setAutoRemove(false);
        pending.reset();
        if (!ok) fail(kCannotReadFile);
    }
    void dropPending() { pending.reset(); }  // the temporary file goes with it

    // Without a folder, the stored Windows path is mapped back where it came from. With a folder,
    // RestoreFullPath keeps the stored folders below it, so "C:\POS\export\a.db" into "/r" gives
    // "/r/POS/export/a.db". Otherwise only the file part is kept, giving "/r/a.db".
    QString targetOf(const QString& stored, const QString& folder) const {
        if (folder.isEmpty()) return fromWindowsPath(stored);
        if (c.RestoreFullPath) {
            const QString rest = storedRelativePath(stored.mid(isDriveName(stored) ? 3 : 0));
            return QDir::cleanPath(folder + u'/' + rest);
        }
        return QDir::cleanPath(folder + u'/' + storedFilePart(stored));
    }
    static bool isDriveName(const QString& s) {
        // Needs a character, a colon and a separator at the start; the caller's mid(3) then cuts
        // "C:\".
        return s.size() >= 3 && s[1] == u':' && (s[2] == u'\\' || s[2] == u'/');
    }

    // Times are compared in DOS form, so differences under two seconds do not count. older means
    // the file on disk is older than the archived one.
    bool decide(const QString& target, qint32 stored) const {
        const QFileInfo info(target);
        const bool exists = info.exists();
        const bool older = exists && toDosTime(info.lastModified()) < stored;
        switch (c.RestoreMode) {
            case TBackupFile::rmAll:
                return true;
            case TBackupFile::rmNoOverwrite:
                return !exists;
            case TBackupFile::rmNewer:
                return !exists || older;
            case TBackupFile::rmExisting:
                return exists;
            case TBackupFile::rmExistingNewer:
                return older;
        }
        return false;
    }

    void nextVolume(const QByteArray& name) {
        bool ok = false;
        // The volume number is the three digits after NEXT:DISK. The user is asked again until
        // that volume file exists; a refusal ends the run without error text.
        const int number = name.mid(kNextDisk.size(), 3).toInt(&ok);
        if (!ok || number < 1) throw EBackupError(kCannotRead);
        archive.close();
        QString next;
        do {
            if (!c.needDisk(number, cont)) break;
            next = TBackupFile::volumeName(archiveName, number);
        } while (!QFileInfo(next).isFile());
        if (!cont) return;
        archiveName = next;
        archive.setFileName(next);
        if (!archive.open(QIODevice::ReadOnly)) throw EBackupError(kCannotRead);
        // No name comes before this part: it goes on with the file that was cut at the end of the
        // previous volume.
        readPartGuarded();
    }

    // Reads the tag of the part that comes next without taking it.
    void expectPart() {
        char tag[4];
        get(tag, 4);
        // Seeking back leaves the tag for getPart to read.
        if (!archive.seek(archive.pos() - 4)) throw EArchiveEnded();
        const QByteArray kind = QByteArray(tag, 4).left(int(qstrnlen(tag, 4)));
        if (kind != "EC2" && kind != "ECS") throw EBackupError(kInvalidType);
    }

    void restoreEntry(const QByteArray& rawName, const QString& folder) {
        // The file before is put in place only once this entry proved to be one (its time and
        // a part follow): a damaged volume change read as a file entry meets the volume's end
        // here instead, and the file cut off by it is dropped.
        const qint32 time = getInt();
        expectPart();
        finishPending();
        if (!cont) return;
        bool restore = false;
        QString target;
        // The FILE:LIST entry is never restored; its parts are skipped.
        if (rawName != kFileList) {
            const QString stored = decodeName(rawName, c.CodePage).trimmed();
            target = targetOf(stored, folder);
            // A name whose file part is empty is skipped. OnRestoreFile sees the decision and may
            // change it.
            restore = !storedFilePart(stored).isEmpty() && decide(target, time);
            if (c.OnRestoreFile) c.OnRestoreFile(c, target, time, restore);
        }
        if (restore) {
            const QString dir = QFileInfo(target).path();
            QDir().mkpath(dir);
            // A folder that could not be made, or a target that is itself a folder, skips the
            // entry without an error.
            if (!QFileInfo(dir).isDir() || QFileInfo(target).isDir()) restore = false;
        }
        if (restore) {
            // The temporary file sits beside the target, so the final rename stays on one file
            // system.
            pending = std::make_unique<QTemporaryFile>(target + QStringLiteral(".XXXXXX"));
            pendingName = target;
            pendingTime = time;
            if (!pending->open()) {
                pending.reset();
                fail(kCannotReadFile);
                return;
            }
        }
        readPartGuarded();
    }
};

}  // namespace exchange

bool TBackupFile::Restore(const QString& ArchiveName, const QString& TargetFolder) {
    RestoreRun run(*this);
    run.archiveName = platform::mapLocalPath(ArchiveName);
    // A blank name or a path that is not a file returns false with no message; an archive that
    // cannot be opened throws.
    if (ArchiveName.trimmed().isEmpty() || !QFileInfo(run.archiveName).isFile()) return false;

    run.archive.setFileName(run.archiveName);
    if (!run.archive.open(QIODevice::ReadOnly)) throw EBackupError(kCannotRead);
    qint32 fileCount = 0;
    try {
        // The header is the title, the total bytes and the file count. The title and the count are
        // read only to move past them; the total drives progress.
        run.getText(run.getInt());
        run.total = run.getInt();
        fileCount = run.getInt();
    } catch (const EBackupError&) {
        // Any damage in the header is reported as one read error.
        throw EBackupError(kCannotRead);
    }
    Q_UNUSED(fileCount);

    QString folder = TargetFolder.trimmed();
    if (!folder.isEmpty()) folder = platform::mapLocalPath(folder);

    // Entries are read until the end tag, a stop through cont, or an exception that leaves this
    // function.
    while (run.cont) {
        const qint32 length = run.getInt();
        if (length == 0) {
            // The end tag closes the last volume: anything after it means the tag was a
            // damaged entry, and the file before it may be cut off.
            if (run.archive.pos() != run.archive.size()) throw EBackupError(kCannotRead);
            run.finishPending();
            break;
        }
        const QByteArray name = run.getText(length);
        // A NEXT:DISK name switches volumes; any other name is a file entry.
        if (name.startsWith(kNextDisk))
            run.nextVolume(name);
        else
            run.restoreEntry(name, folder);
    }
    run.dropPending();  // stopped before the file was whole: the old file stays
    run.archive.close();

    // Success needs no error and no cancel.
    const bool result = run.error.isEmpty() && run.cont;
    bool ignored = true;
    progress(QString(), 1, 1, ignored);
    if (!run.error.isEmpty()) ui::dialogs().message(run.error, ui::Icon::Error);
    return result;
}
