/*
 * Replaces a target file with a copy of a source by way of a sibling ".part" file. The source is
 * streamed into the part file, which is flushed, renamed over the target, and then the folder
 * entry is flushed, always in that order. Fd closes its descriptor when it leaves scope, so each
 * early return releases whatever was opened. copyInto does the read and write loop and leaves
 * errno set for the message. Before each of the four steps, the optional stopBefore callback can
 * end the copy.
 */
#include "platform/filecopy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>

#include "platform/filemodes.h"
#include "platform/writeall.h"

namespace platform {

namespace {

// Reads errno as it stands, so callers call this right after the failing call, before unlink or
// close can change errno.
QString systemError() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

// Owns one descriptor; -1 means none, and the destructor then closes nothing.
class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    // Ownership is given up before closing, so the destructor never closes the same number again,
    // even when close fails. The result reports close errors, which the destructor would drop.
    bool close() {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

// Copies in 64 KiB chunks until read reports end of file, retrying reads interrupted by a signal.
// On false, errno describes the failure.
bool copyInto(int from, int to) {
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(from, buffer, sizeof buffer);
        if (n == 0) return true;
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        // writeAll reports a failure by returning an error number, which is put back into errno.
        if (const int failed = writeAll(to, buffer, size_t(n))) {
            errno = failed;  // read by the caller's message
            return false;
        }
    }
}

}  // namespace

bool replaceWithCopy(const QString& source, const QString& target, QString* error,
                     const std::function<bool(CopyStep)>& stopBefore) {
    const auto fail = [&](const QString& message) {
        if (error) *error = message;
        return false;
    };
    const auto stopped = [&](CopyStep step) { return stopBefore && stopBefore(step); };
    const QByteArray src = QFile::encodeName(source);
    const QByteArray dst = QFile::encodeName(target);
    // The part file sits in the target's folder, so the rename below stays within one file system.
    const QByteArray part = dst + ".part";
    const QByteArray folder = QFile::encodeName(QFileInfo(target).absolutePath());

    if (stopped(CopyStep::WritePart)) return fail(QStringLiteral("stopped before writing"));
    Fd in(::open(src.constData(), O_RDONLY | O_CLOEXEC));
    if (in.get() < 0) return fail(QStringLiteral("cannot read %1: %2").arg(source, systemError()));
    ::unlink(part.constData());
    Fd out(::open(part.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kTillFileMode));
    if (out.get() < 0) return fail(QStringLiteral("cannot create %1.part: %2").arg(target, systemError()));
    // fchmod sets the mode exactly, whatever umask open applied.
    if (::fchmod(out.get(), kTillFileMode) != 0 || !copyInto(in.get(), out.get())) {
        const QString why = systemError();
        ::unlink(part.constData());
        return fail(QStringLiteral("cannot write %1.part: %2").arg(target, why));
    }
    if (stopped(CopyStep::SyncPart)) return fail(QStringLiteral("stopped before flushing"));
    // The data must reach the disk before the rename; otherwise a crash could leave the target
    // name on an incomplete file. close is checked too, since it can report write errors.
    if (::fsync(out.get()) != 0 || !out.close()) {
        const QString why = systemError();
        ::unlink(part.constData());
        return fail(QStringLiteral("cannot flush %1.part: %2").arg(target, why));
    }
    if (stopped(CopyStep::Rename)) return fail(QStringLiteral("stopped before renaming"));
    // rename() replaces the old copy in one step: there is no moment
    // without a complete copy.
    if (::rename(part.constData(), dst.constData()) != 0) {
        const QString why = systemError();
        ::unlink(part.constData());
        return fail(QStringLiteral("cannot rename %1.part to %1: %2").arg(target, why));
    }
    if (stopped(CopyStep::SyncFolder)) return fail(QStringLiteral("stopped before flushing the folder"));
    // Flushing the folder makes the rename itself lasting. The target already holds the new copy
    // here, so a false result from this step comes with the new file in place.
    Fd dir(::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() < 0 || ::fsync(dir.get()) != 0)
        return fail(QStringLiteral("cannot flush the folder of %1: %2").arg(target, systemError()));
    return true;
}

}  // namespace platform
