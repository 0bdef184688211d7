#pragma once
// Process set-up for the embedded Firebird engine.

#include <QString>

namespace db {

// Gives the embedded engine a lock folder the current user can write, so the
// till runs as an ordinary user (the engine's default, a "firebird" folder in
// the system temp directory, belongs to the firebird group). Leaves an
// existing FIREBIRD_LOCK alone; otherwise sets it to `lockFolder`, or by
// default to $XDG_RUNTIME_DIR/till-firebird, else <temp>/till-firebird-<uid>,
// created with mode 0700. Every process that opens a database file through
// the embedded engine must use the same folder; the default is fixed per user
// for that reason.
//
// The engine reads FIREBIRD_LOCK once, at the first attach of the process:
// call this before. FbConnection calls it before every attach and create.
// Calling it again does nothing. Throws db::Error when the folder cannot be
// created or belongs to another user.
void prepareEmbeddedEngine(const QString& lockFolder = {});

}  // namespace db
