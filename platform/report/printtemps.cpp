#include "platform/report/printtemps.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace report {

QString printTempPattern() {
    return QStringLiteral(".printing-XXXXXX.part");
}

bool holdPrintTemp(int fd) {
    return ::flock(fd, LOCK_EX | LOCK_NB) == 0;
}

QStringList removeStalePrintTemps(const QString& folder, int quietSeconds) {
    QStringList removed;
    const QDateTime quietSince = QDateTime::currentDateTimeUtc().addSecs(-quietSeconds);
    const QFileInfoList found = QDir(folder).entryInfoList({QStringLiteral(".printing-*.part")},
                                                           QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    for (const QFileInfo& info : found) {
        // A file just made may not be locked yet by its writer.
        if (info.lastModified().toUTC() > quietSince) continue;
        const QByteArray path = QFile::encodeName(info.absoluteFilePath());
        const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0) continue;  // gone meanwhile, or not ours to read
        // Held: a print is still writing it, here or on another till.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            if (::unlink(path.constData()) == 0)
                removed << info.fileName();
            else if (errno != ENOENT)
                qWarning().noquote() << "printer folder: cannot remove" << info.absoluteFilePath() << ":"
                                     << strerror(errno);
        }
        ::close(fd);
    }
    return removed;
}

}  // namespace report
