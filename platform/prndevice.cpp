#include "platform/prndevice.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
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

// What a path that is no device is, for the message; empty for a device.
QString notADevice(mode_t mode) {
    if (S_ISCHR(mode) || S_ISFIFO(mode)) return {};
    const char* what = S_ISREG(mode)    ? "a regular file"
                       : S_ISDIR(mode)  ? "a directory"
                       : S_ISBLK(mode)  ? "a block device"
                       : S_ISSOCK(mode) ? "a socket"
                                        : "not a file of a known kind";
    return QStringLiteral("is %1, not a character device").arg(QLatin1String(what));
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
        const QByteArray name = QFile::encodeName(path);
        auto failedWith = [&](const QString& why) {
            const QString text = path + QStringLiteral(": ") + why;
            qWarning("prn %s", qPrintable(text));
            return Outcome::failed(what, text);
        };
        auto failed = [&](int error) { return failedWith(systemError(error)); };
        // Looked at before opening (opening a file is harmless, but says
        // nothing of what it is), and again on what was opened, in case the
        // name points elsewhere by then.
        struct stat st {};
        if (::stat(name.constData(), &st) != 0) return failed(errno);
        if (const QString wrong = notADevice(st.st_mode); !wrong.isEmpty()) return failedWith(wrong);
        // Without O_CREAT: a device that is not there stays not there. Opened
        // and written without waiting (a pipe without a reader fails at once);
        // the writing waits for the device within its limit.
        const int fd = ::open(name.constData(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) return failed(errno);
        int error = ::fstat(fd, &st) != 0 ? errno : 0;
        const QString wrong = error ? QString() : notADevice(st.st_mode);
        if (!error && wrong.isEmpty())
            error = writeAllWithin(fd, bytes.constData(), size_t(bytes.size()), kPrnWriteLimit);
        // A serial line that did not take the bytes would hold the closing
        // until it had sent them: they are dropped instead.
        if (error && ::isatty(fd)) ::tcflush(fd, TCOFLUSH);
        if (::close(fd) < 0 && !error && wrong.isEmpty() && errno != EINTR) error = errno;
        if (!wrong.isEmpty()) return failedWith(wrong);
        if (error == ETIMEDOUT)
            return failedWith(QStringLiteral("the device did not take the bytes within %1 seconds "
                                             "(is the printer offline?)")
                                  .arg(kPrnWriteLimit.count() / 1000.0));
        if (error) return failed(error);
        return Outcome::done();
    });
}

}  // namespace platform
