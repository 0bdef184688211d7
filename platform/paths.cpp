/*
 * Turns Windows-style path names into paths on this machine. They are resolved against a
 * process-wide working folder and per-drive folder overrides, both held in one mutex-guarded
 * state. mapLocalPath() picks a drive root or the working folder and resolves "." and ".." with
 * joinBelow(). localFile() adds a case-insensitive match on the last component. readFirstLine()
 * and makeFolder() build on these two. The mutex is held only while fields are read or written,
 * never across calls to the other functions.
 */
#include "platform/paths.h"

#include "platform/filemodes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringList>

#include <mutex>
#include <stdexcept>

namespace platform {

namespace {

struct PathState {
    std::mutex mutex;
    QString workingFolder;         // empty: the current directory
    QHash<QChar, QString> drives;  // lower-case letter -> folder
};

// Initialised once, on first use, in a thread-safe way as function-local statics are.
PathState& state() {
    static PathState s;
    return s;
}

// Only ASCII letters count, so "1:x" is an ordinary relative name.
bool isDriveLetter(QChar c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// Joins `rest` ("a/../b/./c") below `root`, resolving "." and ".." without ever leaving `root`,
// as Windows does for "C:\..\x".
QString joinBelow(const QString& root, const QString& rest) {
    QStringList parts;
    for (const QString& part : rest.split(u'/', Qt::SkipEmptyParts)) {
        if (part == u".") continue;
        // A ".." with nothing left to remove is dropped, so "a/../../b" gives "b" under root and
        // never climbs above it.
        if (part == u"..") {
            if (!parts.isEmpty()) parts.removeLast();
            continue;
        }
        parts.append(part);
    }
    // "X:" and "X:\" give the drive root itself.
    if (parts.isEmpty()) return root;
    return QDir::cleanPath(root + u'/' + parts.join(u'/'));
}

}  // namespace

QString workingFolder() {
    PathState& s = state();
    std::lock_guard lock(s.mutex);
    if (s.workingFolder.isEmpty()) return QDir::currentPath();
    return s.workingFolder;
}

void setWorkingFolder(const QString& folder) {
    // A relative folder is fixed against the current directory at call time. Empty restores the
    // current-directory default.
    const QString absolute = folder.isEmpty() ? QString() : QDir::cleanPath(QDir(folder).absolutePath());
    PathState& s = state();
    std::lock_guard lock(s.mutex);
    s.workingFolder = absolute;
}

QString driveRoot(char letter) {
    const QChar key = QChar::fromLatin1(letter).toLower();
    QString folder;
    {
        PathState& s = state();
        std::lock_guard lock(s.mutex);
        folder = s.drives.value(key);
    }
    const QString base = workingFolder();
    // The default folder uses the lower-case key: "C:" maps to "<working>/drive_c".
    if (folder.isEmpty()) return QDir::cleanPath(base + QStringLiteral("/drive_") + key);
    if (QDir::isAbsolutePath(folder)) return QDir::cleanPath(folder);
    return QDir::cleanPath(base + u'/' + folder);
}

void setDriveRoot(char letter, const QString& folder) {
    const QChar key = QChar::fromLatin1(letter).toLower();
    PathState& s = state();
    std::lock_guard lock(s.mutex);
    if (folder.isEmpty())
        s.drives.remove(key);
    else
        s.drives.insert(key, folder);
}

QString mapLocalPath(const QString& path) {
    // Tested before backslashes are replaced, so "\a\b" is not taken as absolute; it becomes
    // "/a/b" and falls to drive C below.
    if (path.startsWith(u'/')) return path;  // already a path of this machine

    QString p = path;
    p.replace(u'\\', u'/');

    if (p.size() >= 2 && p[1] == u':' && isDriveLetter(p[0]))
        return joinBelow(driveRoot(char(p[0].toLatin1())), p.mid(2));
    if (p.startsWith(u'/')) return joinBelow(driveRoot('c'), p);
    // An empty path names the working folder itself.
    if (p.isEmpty()) return workingFolder();
    return QDir::cleanPath(workingFolder() + u'/' + p);
}

QString localFile(const QString& name) {
    const QString mapped = mapLocalPath(name);
    const QFileInfo info(mapped);
    if (info.exists()) return mapped;

    // Reached only when the exact name is missing. The folder's entries are scanned in name order,
    // and the first one that matches ignoring case wins. A missing folder lists nothing, so the
    // mapped name is returned.
    const QString wanted = info.fileName();
    if (wanted.isEmpty()) return mapped;
    const QDir dir = info.dir();
    const QStringList entries = dir.entryList(
        QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString& entry : entries) {
        if (entry.compare(wanted, Qt::CaseInsensitive) == 0) return dir.filePath(entry);
    }
    return mapped;
}

QString readFirstLine(const QString& path) {
    const QString file = localFile(path);
    const QFileInfo info(file);
    if (!info.exists())
        throw std::runtime_error(QStringLiteral("File not found: %1").arg(file).toStdString());
    if (info.isDir())
        throw std::runtime_error(QStringLiteral("Cannot read %1: it is a folder").arg(file).toStdString());

    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error(
            QStringLiteral("Cannot read %1: %2").arg(file, f.errorString()).toStdString());
    QByteArray line = f.readLine();
    // An empty line with no error is an empty file, which gives an empty string.
    if (line.isEmpty() && f.error() != QFileDevice::NoError)
        throw std::runtime_error(
            QStringLiteral("Cannot read %1: %2").arg(file, f.errorString()).toStdString());
    // The UTF-8 byte order mark is removed before decoding; trimmed() then drops the line end and
    // blanks.
    if (line.startsWith("\xEF\xBB\xBF")) line.remove(0, 3);
    return QString::fromUtf8(line).trimmed();
}

bool makeFolder(const QString& windowsOrLocalPath) {
    return makeTillFolder(mapLocalPath(windowsOrLocalPath));
}

}  // namespace platform
