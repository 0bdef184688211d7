#pragma once
// The table bill's own commands on the bill's header, beside the touch
// sale's line commands (sale/linecommands.h with CommandOptions::tableBill):
// "Free Item", "Guests", "Table No : ", the waiter, "Book Time", and the
// text the screen writes to the customer pole display after its totals.
// Each works on the data module's current bill and line.

#include <QByteArray>
#include <QString>
#include <exception>

#include "data/money.h"

namespace sale {
class TouchSession;
}

namespace restaurant {

// "Free Item": the password of a user (as typed or in its code-shifted
// form) whose CHANGEPRICE reads true frees the current line (PRICE 0). The
// logged-in user stays current. Not on a printed bill. The keypad comes
// back after Cancel and after a wrong password, until a user's is typed.
bool freeItem(sale::TouchSession& s);
// "Guests": the number keypad; the bill's COVER, rounded. Not on a printed
// bill.
bool guests(sale::TouchSession& s);
// "Table No : ": the table-number keypad preset with TABLENO; a text that
// is not blank becomes TABLENO. With CCD "7": "No Previligies !!!". A
// number that another open bill has is refused with a message naming it.
bool tableNumber(sale::TouchSession& s);
// The database refused a second open bill on one table number.
bool isTableAlreadyOpen(const std::exception& e);
QString tableAlreadyOpenMessage(const QString& tableNo);
// "..." (the waiter): the chef picker; the bill's CHEF. Not on a printed
// bill, nor for a user whose ALLTABLE is "NO".
bool chooseWaiter(sale::TouchSession& s);
// "Book Time": the time dialog; the bill's LASTTIME, and a delivery bill
// becomes a table numbered by its AUTONO. Cancelled: LASTTIME emptied.
bool bookTime(sale::TouchSession& s);

// The pole display's text after the totals: nothing for port 0; else a
// form feed (port 3) or ESC "@" (any other port), the company's name cut or
// filled with "." to 20 characters, "Your amount = " and the total with
// three decimals.
QByteArray poleDisplayText(int port, const QString& companyName, Money total);
// Sends it on the data module's pole display port (MYCOM); a closed port
// or a failed write leaves the display as it was.
void showOnPole(sale::TouchSession& s);

}  // namespace restaurant
