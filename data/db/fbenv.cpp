/*
 * Gives the embedded engine a private lock folder and names it in FIREBIRD_LOCK.
 * prepareEmbeddedEngine returns at once when the variable is already set. Otherwise it takes the
 * given folder, or a per-user default, and has makePrivateFolder create it and check that it is a
 * real folder owned by the current user with mode 0700. Only after those checks does it set the
 * variable to the folder's absolute path.
 */
#include "data/db/fbenv.h"

#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <cstring>

#include "data/db/connection.h"

namespace db {

namespace {

QString defaultLockFolder() {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty()) {
        const QFileInfo info(runtime);
        // The runtime folder is used only when it is a writable directory; otherwise the uid in
        // the temp-folder name keeps each user's folder apart.
        if (info.isDir() && info.isWritable()) return runtime + QStringLiteral("/till-firebird");
    }
    return QDir::tempPath() + QStringLiteral("/till-firebird-%1").arg(::getuid());
}

// Creates `folder` (and its parents) with the last level private to this user;
// refuses a folder or link that someone else put there.
void makePrivateFolder(const QString& folder) {
    const QByteArray path = QFile::encodeName(folder);
    const QFileInfo info(folder);
    if (!info.dir().exists() && !QDir().mkpath(info.absolutePath()))
        throw Error(QStringLiteral("Cannot create the folder %1").arg(info.absolutePath()));
    // EEXIST is accepted, so an existing folder passes to the ownership and type checks below.
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
        throw Error(QStringLiteral("Cannot create the folder %1: %2")
                        .arg(folder, QString::fromLocal8Bit(std::strerror(errno))));

    struct stat st {};
    // lstat does not follow links, so a symbolic link placed at the path fails the S_ISDIR test
    // and is refused.
    if (::lstat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        throw Error(QStringLiteral("%1 is not a folder").arg(folder));
    if (st.st_uid != ::getuid())
        throw Error(QStringLiteral("The folder %1 belongs to another user").arg(folder));
    if ((st.st_mode & 0777) != 0700 && ::chmod(path.constData(), 0700) != 0)
        throw Error(QStringLiteral("Cannot make the folder %1 private").arg(folder));
}

}  // namespace

void prepareEmbeddedEngine(const QString& lockFolder) {
    if (!qEnvironmentVariableIsEmpty("FIREBIRD_LOCK")) return;
    const QString folder = lockFolder.isEmpty() ? defaultLockFolder() : QDir::cleanPath(lockFolder);
    makePrivateFolder(folder);
    qputenv("FIREBIRD_LOCK", QFile::encodeName(QFileInfo(folder).absoluteFilePath()));
}

}  // namespace db
