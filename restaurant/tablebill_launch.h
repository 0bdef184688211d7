#pragma once
// How the tables board (and the other restaurant screens) drive the table
// bill screen: shown modally on the data module's current bill, or its
// "Print" run without showing it. The board prepares the bill and the lines
// (in cached updates for a table) before, and saves or drops them after.

class QWidget;
class Tposmodule;

namespace restaurant {

// Shows the table bill screen on the current bill; `newTable`: the board has
// just appended the bill, and the screen asks for the waiter first. True
// when the screen returned OK.
bool showTableBill(Tposmodule& m, QWidget* parent, bool newTable);

// The table bill screen's "Print" on the current bill, without showing the
// screen.
void printTableBill(Tposmodule& m, QWidget* parent);

}  // namespace restaurant
