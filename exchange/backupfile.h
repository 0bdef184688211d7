#pragma once
// TBackupFile: the program's archive files (".bsz").
//
// Backup() packs the files that a list of patterns matches into one archive, optionally split
// over several volume files; Restore() writes them back. Every file is cut into pieces of
// 16,384 bytes and each piece is one complete zlib stream, or stored as it is when the stream
// does not fit in 16,384 bytes; readers take both kinds of block for any piece. The component has no window:
// it reports progress, asks for the next volume and asks whether to restore each file through its events, and
// shows its own errors in one message box at the end of an operation.
//
// Archive layout (integers 32-bit signed little-endian; texts in a single-byte code page,
// preceded by their length):
//   header:  title, total byte count, file count
//   entries: name, then for a file its MS-DOS time and one or more parts;
//            "FILE:LIST" (first entry only) is a file entry holding the list of archived files;
//            "NEXT:DISK" + three digits ends a volume, the next volume goes on with a part
//   end:     a name length of 0
//   part:    "EC2\0", blocks (length L, then L bytes of a zlib stream, or -L stored bytes), 0;
//            the older "ECS\0" part (LZRW1-KH blocks, byte count up front) is read only.

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <stdexcept>

namespace exchange {
struct BackupRun;
struct RestoreRun;
}  // namespace exchange

// An archive that cannot be created, read or understood.
class EBackupError : public std::runtime_error {
public:
    explicit EBackupError(const QString& m) : std::runtime_error(m.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

// zlib refused a piece or a block.
class EZlibError : public std::runtime_error {
public:
    EZlibError() : std::runtime_error("Compression error") {}
};
class ECompressionError : public EZlibError {};
class EDecompressionError : public EZlibError {};

class TBackupFile : public QObject {
    Q_OBJECT
public:
    enum TBackupMode { bmAll, bmIncremental };
    enum TCompressionLevel { clFastest, clNone, clDefault, clMax };
    enum TRestoreMode { rmAll, rmNoOverwrite, rmNewer, rmExisting, rmExistingNewer };

    using TProgressEvent =
        std::function<void(TBackupFile& sender, const QString& Filename, int Percent, bool& Continue)>;
    using TNeedDiskEvent = std::function<void(TBackupFile& sender, quint16 DiskID, bool& Continue)>;
    using TRestoreFileEvent =
        std::function<void(TBackupFile& sender, QString& Filename, qint32 FA, bool& DoRestore)>;

    explicit TBackupFile(QObject* parent = nullptr);
    ~TBackupFile() override;

    QString Version() const { return QStringLiteral("2.00"); }
    void setVersion(const QString&) {}

    QString BackupTitle;
    TBackupMode BackupMode() const { return backupMode_; }
    // Switching to bmIncremental also sets SetArchiveFlag.
    void setBackupMode(TBackupMode mode);
    TCompressionLevel CompressionLevel = clFastest;
    TRestoreMode RestoreMode = rmAll;
    qint32 MaxSize = 0;  // bytes per volume; 0 = one volume of any size
    bool SetArchiveFlag = false;
    bool RestoreFullPath = false;
    bool SaveFileID = false;
    // The single-byte code page of stored names (exchange::archiveCodePage() when created).
    QString CodePage;

    TProgressEvent OnProgress;
    TNeedDiskEvent OnNeedDisk;
    TRestoreFileEvent OnRestoreFile;

    // Packs every file the patterns match (a local or Windows path whose file part may hold
    // wildcards; "x.*" also matches "x", so "*.*" matches every name) into `ArchiveName`. True when every
    // file and the end of the archive were written. Throws EBackupError("Cannot write to archive") when the
    // archive cannot be made.
    bool Backup(const QStringList& FileList, const QString& ArchiveName);

    // Writes the archived files into `TargetFolder` (empty: their stored paths). True when it
    // ended without an error and without being stopped; false at once for a missing archive.
    // A file is written to a temporary file and renamed only when all its data was read, so a
    // damaged archive never truncates an existing file: a file is put in place only once the
    // entry after it (or the archive's end) was read whole. Throws EBackupError when the
    // header cannot be read, the archive ends early, goes on after its end tag, or holds
    // damaged data outside a restored file.
    bool Restore(const QString& ArchiveName, const QString& TargetFolder);

    // The name of volume `number` (2 and up) of an archive: its extension replaced by the
    // number in three digits ("x.bsz" -> "x.002").
    static QString volumeName(const QString& archiveName, int number);
    // Whether a file's archive attribute is set (it changed since it was last archived with
    // SetArchiveFlag), and clearing it. Kept in an extended attribute of the file.
    static bool archiveAttribute(const QString& path);
    static void clearArchiveAttribute(const QString& path);

private:
    friend struct exchange::BackupRun;
    friend struct exchange::RestoreRun;
    int zlibLevel() const;
    void progress(const QString& name, qint64 done, qint64 total, bool& cont);
    bool needDisk(int volume, bool& cont);

    TBackupMode backupMode_ = bmAll;
};
