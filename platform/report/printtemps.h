#pragma once
// The hidden files a folder printer writes a PDF into before it takes its
// printed name (".printing-XXXXXX.part"). The writer holds an exclusive
// lock on its file while it writes; a file that nobody holds and that has
// not changed for a while was left by a print that was killed, by this
// till or another one printing into the same folder, and is removed.

#include <QString>
#include <QStringList>

namespace report {

// The name pattern of the temporaries in a printer's folder.
QString printTempPattern();

// Takes the writer's lock on an open temporary; false when it cannot.
bool holdPrintTemp(int fd);

// Removes the temporaries in `folder` that no process holds and that have
// not changed for `quietSeconds`; gives the names removed. A file that
// cannot be removed is logged and kept.
QStringList removeStalePrintTemps(const QString& folder, int quietSeconds = 60);

}  // namespace report
