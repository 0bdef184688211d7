#pragma once
// Paradox tables at the archive boundary: the tables a till exports and imports travel between
// sites as Paradox files, which other sites read and write. Here they are written from and read
// into rows of the till's own databases.

#include <QString>

#include "data/db/connection.h"

namespace exchange {

// Writes `table` (its columns and rows) as a new Paradox table at `path`, replacing any file
// there. Texts go in the code page `codePage`; money and quantities as Paradox numbers; dates,
// times and timestamps as Paradox dates, times and timestamps. Throws std::runtime_error naming
// the file when it cannot be written.
void writeParadoxTable(const QString& path, const db::Result& table, const QString& codePage);

// Reads every row of a Paradox table. Numbers with decimals come back as Money (rounded to
// four places), whole-number fields as integers; an empty field of any kind is NULL. Throws
// std::runtime_error when the file is no Paradox table or cannot be read.
db::Result readParadoxTable(const QString& path, const QString& codePage);

// Whether the file starts like a Paradox data table.
bool isParadoxTable(const QString& path);

// Copies a Paradox table into a local SQLite table file: `sqlitePath` is created anew with one
// table named after the file (as the till's local tables are), holding the Paradox rows.
void paradoxToLocalTable(const QString& paradoxPath, const QString& sqlitePath, const QString& codePage);

}  // namespace exchange
