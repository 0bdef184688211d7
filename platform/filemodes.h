#pragma once
// The access the till gives to the files and folders it makes: its user and
// group only, whatever the umask (the local tables hold passwords). The
// Firebird engine makes its database files the same way.

#include <sys/types.h>
#include <QString>

namespace platform {

inline constexpr mode_t kTillFileMode = 0660;
inline constexpr mode_t kTillFolderMode = 0770;

// Creates `folder` and its missing parents, each new level with
// kTillFolderMode; existing folders keep their mode. True when the folder
// exists afterwards.
bool makeTillFolder(const QString& folder);

// Creates an empty `file` with kTillFileMode when it does not exist yet.
// False with `error` when it could not be created.
bool createTillFile(const QString& file, QString* error = nullptr);

// Takes away the access of others (not of the group) from a file of ours
// that has it. False with `error` when the mode could not be changed.
bool closeToOthers(const QString& file, QString* error = nullptr);

}  // namespace platform
