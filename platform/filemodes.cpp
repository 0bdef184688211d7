/*
 * Creates folders and files with the till's modes and narrows the mode of existing files. Each
 * creation is followed by an explicit chmod or fchmod, because mkdir and open apply the process
 * umask.
 */
#include "platform/filemodes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <cerrno>
#include <cstring>

namespace platform {

bool makeTillFolder(const QString& folder) {
    // The path is made absolute and cleaned, so that walking up with path() ends at the root.
    const QString path = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    if (QFileInfo(path).isDir()) return true;
    // The missing levels, outermost first.
    QStringList missing;
    // Walks up to the first existing ancestor. For example, with /a/b/c and only /a present,
    // missing becomes /a/b, then /a/b/c.
    for (QString p = path; !p.isEmpty() && !QFileInfo::exists(p); p = QFileInfo(p).path()) {
        missing.prepend(p);
        if (p == QLatin1String("/")) break;
    }
    for (const QString& level : missing) {
        const QByteArray name = QFile::encodeName(level);
        if (::mkdir(name.constData(), kTillFolderMode) != 0) {
            // Another process may create the level between the walk and mkdir; an existing folder
            // there counts as success.
            if (errno == EEXIST && QFileInfo(level).isDir()) continue;
            return false;
        }
        // mkdir applies the umask.
        if (::chmod(name.constData(), kTillFolderMode) != 0) return false;
    }
    return QFileInfo(path).isDir();
}

bool createTillFile(const QString& file, QString* error) {
    const QByteArray name = QFile::encodeName(file);
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kTillFileMode);
    if (fd < 0) {
        // An existing file is left as it is, mode included, and counts as success.
        if (errno == EEXIST) return true;
        if (error)
            *error = QStringLiteral("cannot create %1: %2")
                         .arg(file, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    const bool ok = ::fchmod(fd, kTillFileMode) == 0;
    // Captured before close, which may change errno.
    const QString why = QString::fromLocal8Bit(std::strerror(errno));
    ::close(fd);
    if (!ok && error) *error = QStringLiteral("cannot set the mode of %1: %2").arg(file, why);
    return ok;
}

bool closeToOthers(const QString& file, QString* error) {
    const QByteArray name = QFile::encodeName(file);
    struct stat st {};
    // A missing or non-regular path is not an error; there is nothing to narrow.
    if (::stat(name.constData(), &st) != 0 || !S_ISREG(st.st_mode)) return true;
    // Only files owned by the effective user are changed, and only when they give others some
    // access.
    if ((st.st_mode & S_IRWXO) == 0 || st.st_uid != ::geteuid()) return true;
    // The mask 07770 keeps the special, user and group bits and clears the three bits for others.
    if (::chmod(name.constData(), st.st_mode & 07770) == 0) return true;
    if (error)
        *error = QStringLiteral("cannot close %1 to others: %2")
                     .arg(file, QString::fromLocal8Bit(std::strerror(errno)));
    return false;
}

}  // namespace platform
