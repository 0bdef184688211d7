#pragma once
// The orders that arrive from the mobile devices. Their ordering program
// writes a bill in state "MOB" with its table number, its lines and DOPRN
// "True" when the bill is to be printed too. The till takes such an order
// over: the bill becomes an open table ("True"), it is printed when asked,
// and its lines go to the chef and the kitchen stations as the table bill's
// "Back" sends them.
//
// An order is claimed for this till (sale::BillSession::claim) while it is
// being taken over, and only an order still waiting once claimed is taken:
// two tills polling at once never take the same order.

#include <QString>
#include <QStringList>
#include <vector>

#include "data/dataset.h"
#include "platform/outcome.h"
#include "restaurant/tables.h"
#include "sale/closebill.h"

class Tposmodule;
class Trepmodule;

namespace restaurant {

// Sets up the mobile cards' query: the waiting orders ("MOB") on the
// till's database, the lowest table number first.
void setUpWaitingOrders(Dataset& query2, Tposmodule& m);

struct TakeOver {
    Outcome outcome;       // done also when nothing was waiting
    db::Value billId;      // the order taken over; null when none was
    QString tableNo;       // its table
    bool printed = false;  // the bill was printed (it asked to be)
    sale::CloseStatus sent = sale::CloseStatus::NoLines;
    QStringList problems;  // what did not work while printing or sending
};

// Takes over the first waiting order this till can claim, the lowest table
// number first: it becomes an open table (or its lines go to its table's
// open bill), is printed when its DOPRN is
// "True", and its lines are sent to the kitchen. An order that cannot be
// sent stays an open table with its unsent lines, as after a failed "Back".
TakeOver takeOverMobileOrder(Tposmodule& m, Trepmodule& rep);

// A tap on a mobile card of the tables board: the card's own order opened
// as an open table for the table bill screen (its lines go to the table's
// bill when that table is open already). Nothing is opened, and the
// outcome is done, when the order was taken meanwhile.
TablesBoard::Opened openMobileCard(TablesBoard& board, const db::Value& orderId);
// The tap as the board runs it: the table bill screen shown, then the bill
// saved (removed when left without lines) and let go.
void runOpenMobileCard(TablesBoard& board, const db::Value& orderId, const TablesBoard::ShowBill& show);

}  // namespace restaurant
