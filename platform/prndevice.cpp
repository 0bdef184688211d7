#include "platform/prndevice.h"

#include <fcntl.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>

#include "platform/paths.h"
#include "platform/tillconfig.h"
#include "platform/writeall.h"

namespace platform {

namespace {

QString systemError(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

}  // namespace

QString prnDevicePath() {
    const QString device = readTillConfig().prnDevice;
    return QFileInfo(device).isAbsolute() ? device : localFile(device);
}

Outcome writeToPrn(const QByteArray& bytes) {
    const QString what = QStringLiteral("The cash drawer could not be opened.");
    return attempt(what, [&]() -> Outcome {
        const QString path = prnDevicePath();
        auto failed = [&](int error) {
            const QString text = path + QStringLiteral(": ") + systemError(error);
            qWarning("prn %s", qPrintable(text));
            return Outcome::failed(what, text);
        };
        // Without O_CREAT: a device that is not there stays not there. Opened without waiting,
        // then written as usual, so that the bytes are not dropped by a busy device.
        const int fd = ::open(QFile::encodeName(path).constData(),
                              O_WRONLY | O_APPEND | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) return failed(errno);
        const int flags = ::fcntl(fd, F_GETFL);
        int error = flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) < 0 ? errno : 0;
        if (!error) error = writeAll(fd, bytes.constData(), size_t(bytes.size()));
        if (::close(fd) < 0 && !error && errno != EINTR) error = errno;
        if (error) return failed(error);
        return Outcome::done();
    });
}

}  // namespace platform
