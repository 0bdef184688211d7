#pragma once
// The settings window's work on the data module's cached settings row and
// halls: a printer per kitchen station, "Reset Printers", "Save All" and
// "Cancel". Nothing reaches the database before "Save All".

#include <QString>
#include <vector>

#include "platform/outcome.h"

class Dataset;
class Tposmodule;
namespace db {
class Connection;
}

namespace configedit {

// A printer of the settings row: its caption, its column and the picker's
// component name, in the window's order.
struct Printer {
    QString caption;
    QString column;
    QString picker;
};
const std::vector<Printer>& printers();

// Puts the settings row into edit mode and sets `column` from a text
// (numbers parsed, an empty text clears); refused when the text does not fit.
// A refusal names the field `name`, as the window shows it (its caption);
// the column itself only when no name is given.
Outcome setSetting(Dataset& configs, const QString& column, const QString& text, const QString& name = {});
// Empties every station and chef printer (not the receipt printer) and posts
// into the cache.
void resetPrinters(Dataset& configs);

// Creates the triggers that give new posting rows the job and department of
// the settings row: INVOICE2JOB, then ITEMS2JOB only when the first was
// created. Errors ignored; how many were created.
int createJobTriggers(db::Connection& pos);

// "Save All": the triggers, then the settings row's and the halls' cached
// changes, each applied and reopened. A failure leaves the failed part's
// changes in its cache and is "Error To Save!!!".
Outcome saveAll(Tposmodule& m);
// "Cancel": drops the cached changes of the settings row and of the halls
// and reopens both.
void cancelAll(Tposmodule& m);

}  // namespace configedit
