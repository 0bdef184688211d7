#pragma once
// The codes of outside companies (table EXTCOMP) as the editor changes them:
// every change stays in the dataset's cache until "Save All" writes them all
// in one transaction; "Exit" drops them.

#include <QString>
#include <QStringList>

#include "platform/outcome.h"

class Dataset;

namespace extcomp {

// The choices of the type column.
const QStringList& types();

// Appends an empty row to the cache (its code is asked for at "Save All").
Outcome addRow(Dataset& codes);
// Drops row `row` (0-based) from the cache.
Outcome deleteRow(Dataset& codes, int row);
// Sets `column` of row `row` from typed text. Refused when the text is
// longer than the column or when a code is emptied; nothing changes then.
Outcome setCell(Dataset& codes, int row, const QString& column, const QString& text);

// "Save All": refuses a row without a code or with a text longer than its
// column before anything is written, then writes every cached change in one
// transaction. A failure rolls back and keeps the cache as it was.
Outcome saveAll(Dataset& codes);
// "Exit": drops every cached change.
void cancelAll(Dataset& codes);

}  // namespace extcomp
