#pragma once

#include <QString>

// The till works inside one folder (its "working folder") and still names some files by
// Windows paths such as "C:\temp" or "c:\POSLUMERIA.gdbU". These helpers turn such names
// into real paths on this machine.
namespace platform {

// The till's folder. Until set, the current directory at the time of the call.
QString workingFolder();
void setWorkingFolder(const QString& folder);

// The folder that stands for drive `letter` (case-insensitive). By default
// "<workingFolder>/drive_<letter>"; setDriveRoot() overrides it, an empty folder restores the
// default. A relative override is taken relative to the working folder.
QString driveRoot(char letter);
void setDriveRoot(char letter, const QString& folder);

// Maps a path as the till names it to a path on this machine:
//  - "X:\a\b", "x:/a/b", "X:" -> driveRoot('x') + "/a/b" ("..\" never climbs above the drive root);
//  - "\a\b" (root of the current drive) -> driveRoot('c') + "/a/b";
//  - an absolute path ("/srv/x") is returned unchanged;
//  - anything else is relative to the working folder ("export\x" -> "<workingFolder>/export/x").
// Backslashes become '/'.
QString mapLocalPath(const QString& path);

// The path of a file whose name is matched case-insensitively, as on Windows: "user_.db" finds
// an existing "USER_.db". The name may carry a folder (mapped as by mapLocalPath, relative to the
// working folder); only the last component is matched without regard to case. An exact match
// wins; when nothing matches, the mapped name is returned as given.
QString localFile(const QString& name);

// The first line of a text file (located as by localFile), without its line end, a UTF-8 byte
// order mark or surrounding blanks. An empty file gives an empty string.
// Throws std::runtime_error naming the file when it is missing, a folder or unreadable.
QString readFirstLine(const QString& path);

// Creates the folder (and its parents) that the path maps to, new levels with mode 0770. True
// when it exists afterwards.
bool makeFolder(const QString& windowsOrLocalPath);

}  // namespace platform
