#pragma once
// The transfer of the posted days to the back office: the posting rows the
// end-of-day close leaves in INVOICE2 and ITEMS2 become the back office's
// INVOICE rows, their lines summed per item in its ITEMS and one by one in
// its ITEMS2; the "NOM" twin rows go to the second back office (ipm.txt)
// when there is one. The till's posting tables are emptied only after the
// back offices have committed.
//
// A re-run never doubles a sale: a posting row whose ID a back office
// already holds with the same date, account and figures (a run that failed
// after the back office's commit, before the till was emptied) is not sent
// again, nor are its lines. An ID the back office holds for other figures
// stops the transfer before anything moves. The back office records each
// invoice it processes (table TILLDOINV) in the same transaction as the
// processing, so an invoice is processed once, and one left unprocessed by
// a run that stopped is processed by the next; the till keeps a posting
// row until its invoice is processed.

#include <QString>

#include "platform/outcome.h"
#include "platform/windowtexts.h"

class Tposmodule;
namespace db {
class Connection;
}

namespace backoffice {

// The messages of the transfer, as the cashier reads them; the main window
// shows them in its language.
inline const QString kTransferComplete = platform::windowText("The Transfer Is Complete");
inline const QString kTransferError = platform::windowText("Error to transport to server!!!");
inline const QString kSecondServerError = platform::windowText("ipm.txt not correct!!!");

// Runs the whole transfer. Done: every posting row reached its back office
// (or was there already), was processed, and left the till; the caller
// shows kTransferComplete with `note` (the rows for a second back office
// that "ipm.txt" does not name stay on the till). Refused: nothing to do on
// this till (it exports its sales instead). Failed: nothing was lost; the
// message says what is where, and a later run completes the transfer. The
// end-of-day close calls this too.
Outcome transferToServer(Tposmodule& m, QString* note = nullptr);

// Shows how a transfer went: kTransferComplete (and the note) when done,
// the failure otherwise, and the refusal unless `quietWhenRefused`.
void reportTransfer(const Outcome& o, const QString& note, bool quietWhenRefused);

// Installs the back office's item trigger body, which numbers each line and
// fills its stock movement from its invoice's type. Throws db::Error.
void installItemTrigger(db::Connection& server);

// Creates the back office's record of the invoices it has processed
// (TILLDOINV) when it has none. Throws db::Error.
void ensureProcessedTable(db::Connection& server);

}  // namespace backoffice
