#pragma once
// The transfer of the posted days to the back office: the posting rows the
// end-of-day close leaves in INVOICE2 and ITEMS2 become the back office's
// INVOICE rows, their lines summed per item in its ITEMS and one by one in
// its ITEMS2; the "NOM" twin rows go to the second back office (ipm.txt)
// when there is one. The till's posting tables are emptied only after the
// back offices have committed.
//
// A re-run never doubles a sale: a posting row whose ID a back office
// already holds (a run that failed after the back office's commit, before
// the till was emptied) is not sent again, nor are its lines, and its
// processing is not asked for twice; the till's copy is then emptied.

#include <QString>

#include "platform/outcome.h"

class Tposmodule;
namespace db {
class Connection;
}

namespace backoffice {

// The messages of the transfer, as the cashier reads them.
inline const QString kTransferComplete = QStringLiteral("The Transfer Is Complete");
inline const QString kTransferError = QStringLiteral("Error to transport to server!!!");
inline const QString kSecondServerError = QStringLiteral("ipm.txt not correct!!!");

// Runs the whole transfer. Done: every posting row reached its back office
// (or was there already) and the till's posting tables are empty; the
// caller shows kTransferComplete. Refused: nothing to do on this till (it
// exports its sales instead). Failed: nothing was lost; the message says
// what is where, and a later run completes the transfer. The end-of-day
// close calls this too.
Outcome transferToServer(Tposmodule& m);

// Installs the back office's item trigger body, which numbers each line and
// fills its stock movement from its invoice's type. Throws db::Error.
void installItemTrigger(db::Connection& server);

}  // namespace backoffice
