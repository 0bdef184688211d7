#pragma once
// The rules behind the shared keypads, pickers and small dialogs, kept out
// of the windows so that callers and tests reach them without a screen:
// keypad keys, the amount label, the pack rows and the note editing. The
// accounts the account picker and the card entry show are read by the sale
// layer (sale/accounts.h).

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "data/money.h"
#include "platform/dialogs.h"

class Dataset;

namespace ui {

// --- number keypads ---------------------------------------------------------

// The weight keys of the number keypad and the kilograms each one enters.
struct WeightKey {
    const char* caption;
    const char* kilograms;
};
inline constexpr WeightKey kWeightKeys[] = {
    {"100 g", "0.1"}, {"400 g", "0.4"}, {"200 g", "0.2"}, {"300 g", "0.3"}, {"500 g", "0.5"}};

// The entry after pressing `key` on the number keypad: "Clear" empties it, a
// weight key replaces it with the weight in kilograms, every other key
// follows the keypad entry rule.
QString tablenoKey(const QString& entry, const QString& key);
// The same for the table-number keypad (digits, "-", A to F; its clearing
// key is passed as "Clear").
QString tablenoCKey(const QString& entry, const QString& key);

// --- external-company amount ------------------------------------------------

// The typed amount; an empty entry reads as 0, anything else that is not a
// number reads as nothing.
std::optional<Money> readAmount(const QString& typed);
// The large label's text for a typed amount: the value rounded to four
// decimals and shown as "#,0;-#,0"; `shown` when the text cannot be read.
QString companyAmountLabel(const QString& typed, const QString& shown);

// --- pack picker ------------------------------------------------------------

// One line of the pack picker: "Bar 1" is the item's own code at POSPRICE1,
// "Bar 2" to "Bar 5" are BARCODE1..4 with PACK1..4 and PRICE1..4.
struct PackRow {
    QString caption;
    QString barcode;
    QString pack;
    QString price;
};
// The five lines for the row on which `item` (a query on STOCK) stands;
// blank texts when it is closed or empty.
QList<PackRow> packRows(Dataset& item);
// Asks the pack picker (kind "selbar"). A pressed button's index becomes
// SelectedButtonIndex; a picker closed without a choice keeps the previous
// one. Returns SelectedButtonIndex.
int pickPack(const Question& q);

// --- chef, waiter and driver picker ------------------------------------------

QStringList chefQuerySql();       // DETDESCR MID 21 of the till's site
QStringList userNamesQuerySql();  // user names of the local users table
// Asks the chef picker (kind "mychef"). On OK a name in the answer becomes
// SelectedChefName; OK without a name keeps the previous one. Returns
// whether the answer was OK.
bool pickChef(const Question& q);

// --- note editor --------------------------------------------------------------

// `phrase` added as a new last line of `note`.
QString appendNoteLine(const QString& note, const QString& phrase);
// The note of the current line ("" when it has none).
QString noteText(Dataset& itemsinfo);
// Each of these puts the note row into editing (creating it when the line
// has none), changes its text and posts it into the cache.
void addNotePhrase(Dataset& itemsinfo, const QString& phrase);
void setNoteText(Dataset& itemsinfo, const QString& text);
void clearNote(Dataset& itemsinfo);  // a single blank, not an empty note
// "Ok" of the note editor: copies the note into the line's MYNOTE (errors
// there are ignored), then writes the cached note. Empty on success, else
// the error text (the cache is kept).
QString applyNote(Dataset& items, Dataset& itemsinfo);

}  // namespace ui
