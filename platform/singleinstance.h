#pragma once

#include <QString>

#include <memory>

class QLockFile;

namespace platform {

// Keeps a second copy of the program from running in the same till folder: the first copy holds
// an exclusive lock file there for its whole run. A lock left behind by a copy that died is
// recognised as stale (its process is gone) and taken over.
class SingleInstance {
public:
    static constexpr const char* kLockFileName = "till.lock";

    SingleInstance();
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // Takes the lock in `folder` (the working folder when empty). False when another copy holds
    // it or the lock file cannot be written; errorString() then says which. Calling it again
    // first releases a lock held by this object.
    bool tryAcquire(const QString& folder = QString());
    void release();

    bool isHeld() const;
    QString lockFilePath() const { return path_; }
    QString errorString() const { return error_; }

private:
    std::unique_ptr<QLockFile> lock_;
    QString path_;
    QString error_;
};

}  // namespace platform
