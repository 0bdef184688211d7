#pragma once
// How names travel inside archive files. Other sites read our archives on Windows, so a stored
// name is the Windows path the till's drive mapping gives ("C:\POS\export\stock.db"), in a
// single-byte code page; a reader accepts both separators.

#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace exchange {

// The code page of stored names and table texts (an iconv name): the till.conf setting
// archive_codepage, Arabic "windows-1256" by default. setArchiveCodePage() puts a code page
// in its place; an empty one goes back to the setting.
QString archiveCodePage();
void setArchiveCodePage(const QString& codePage);

// Text to and from a single-byte code page. A character the code page lacks becomes '?';
// an unknown code page falls back to Latin-1.
QByteArray encodeName(const QString& text, const QString& codePage);
QString decodeName(const QByteArray& bytes, const QString& codePage);

// The Windows name of the till's own folder, under which files of the working folder are
// stored. By default "C:\" followed by the working folder's name.
QString programFolderName();
void setProgramFolderName(const QString& windowsPath);

// A local path as a Windows path: a file under a drive's folder becomes "X:\..."; one under
// the working folder goes below programFolderName(); any other absolute path goes below "C:".
QString toWindowsPath(const QString& localPath);
// The reverse: a stored Windows path (either separator) as a path on this machine.
QString fromWindowsPath(const QString& windowsPath);

// The file part of a stored name: what follows its last '\' or '/'.
QString storedFilePart(const QString& storedName);
// A stored name without its drive ("C:\a\b" -> "a\b"), with '/' separators and every "." and
// ".." part dropped, so that it never climbs above the folder it is restored into.
QString storedRelativePath(const QString& storedName);

// MS-DOS date and time (local time, date in the high 16 bits), clamped to 1980..2107.
qint32 toDosTime(const QDateTime& t);
QDateTime fromDosTime(qint32 dos);

}  // namespace exchange
