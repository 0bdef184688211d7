#include "platform/singleinstance.h"

#include "platform/paths.h"

#include <QDir>
#include <QLockFile>

namespace platform {

SingleInstance::SingleInstance() = default;

SingleInstance::~SingleInstance() {
    release();
}

bool SingleInstance::tryAcquire(const QString& folder) {
    release();
    error_.clear();

    const QString dir = folder.isEmpty() ? workingFolder() : QDir(folder).absolutePath();
    path_ = QDir(dir).filePath(QString::fromLatin1(kLockFileName));
    lock_ = std::make_unique<QLockFile>(path_);
    // A lock is stale only when the process that wrote it is gone, never because it is old:
    // the till runs for days.
    lock_->setStaleLockTime(0);
    if (lock_->tryLock(0)) return true;

    switch (lock_->error()) {
        case QLockFile::LockFailedError:
            error_ = QStringLiteral("The lock file %1 is held by another running copy").arg(path_);
            break;
        case QLockFile::PermissionError:
            error_ = QStringLiteral("Cannot write the lock file %1").arg(path_);
            break;
        default:
            error_ = QStringLiteral("Cannot take the lock file %1").arg(path_);
            break;
    }
    lock_.reset();
    return false;
}

void SingleInstance::release() {
    if (lock_) lock_->unlock();
    lock_.reset();
}

bool SingleInstance::isHeld() const {
    return lock_ && lock_->isLocked();
}

}  // namespace platform
