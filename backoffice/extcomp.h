#pragma once
// The codes of outside companies (table EXTCOMP) as the editor changes them:
// every change stays in the dataset's cache until "Save All" writes them all
// in one transaction; "Exit" drops them.
//
// A row reaches the database only whole (its code, a type from types() and
// its company), a code is held by one row only, and a stored code is
// changed only after the user has been asked (check() lists what would be
// overwritten, the window asks, then saveAll() writes).

#include <QString>
#include <QStringList>
#include <optional>

#include "platform/outcome.h"

class Dataset;

namespace extcomp {

// The choices of the type column.
const QStringList& types();
// The type that `typed` names: a type in any case, or the start of exactly
// one type ("b" is BARCODE); an empty string for empty text, nothing when it
// names no type.
std::optional<QString> typeNamed(const QString& typed);

// Appends an empty row to the cache (it must be filled before "Save All").
Outcome addRow(Dataset& codes);
// Drops row `row` (0-based) from the cache.
Outcome deleteRow(Dataset& codes, int row);
// Sets `column` of row `row` from typed text. Refused when the text is
// longer than the column, when a code is emptied or is already another
// row's, or when a type names none of types(); nothing changes then. A type
// is stored as types() spells it.
Outcome setCell(Dataset& codes, int row, const QString& column, const QString& text);

// What "Save All" would write, checked against the stored codes: refused
// when an added or changed row lacks its code, type or company, has a text
// longer than its column, or takes a code another row holds (the row at
// fault becomes the current one). When it is done, `overwrites` lists the
// stored codes whose values would change, one line each
// ("990001, ITEM, Gift Cards -> 990001, ITEM, Vouchers").
Outcome check(Dataset& codes, QStringList* overwrites = nullptr);

// "Save All": check(), then every cached change in one transaction. A
// failure rolls back and keeps the cache as it was. The caller asks before
// overwriting the codes check() lists.
Outcome saveAll(Dataset& codes);
// "Exit": drops every cached change.
void cancelAll(Dataset& codes);

}  // namespace extcomp
