#pragma once
// Copies that replace a file without a moment where neither the old nor the
// new file is there.

#include <QString>
#include <functional>

namespace platform {

// The steps of replaceWithCopy, in order.
enum class CopyStep {
    WritePart,   // source copied to "<target>.part"
    SyncPart,    // the part file flushed to the disk
    Rename,      // the part file renamed over the target, in one step
    SyncFolder,  // the folder's entry flushed to the disk
};

// Replaces `target` with a copy of `source`: the copy is written to
// "<target>.part" (mode 0660), flushed, renamed over the target in one
// rename() and the folder flushed. Whenever the process stops, `target` is
// the old file or the complete new one. False with `error` when a step
// failed; the old target then stays.
//
// `stopBefore` is a seam for tests: when it returns true for a step, the
// copy stops there as if the process had been killed (nothing is cleaned
// up) and the function returns false.
bool replaceWithCopy(const QString& source, const QString& target, QString* error,
                     const std::function<bool(CopyStep)>& stopBefore = {});

}  // namespace platform
