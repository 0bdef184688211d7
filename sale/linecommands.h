#pragma once
// The commands of the touch sale screens that change the current line or
// the bill: quantity keys, gram keys, the quantity keypad, delete and void,
// discounts, notes, points, the sales person, dine-in or take-away, a new
// bill, a price change, VAT exclusion, the drawer, the receipt printer
// switch and the way to payment. Each works on the data module's current
// bill (CURRFAC) and current line (items) and ends with the totals where
// the bill changed. The screen calls them and puts the focus back.
//
// Rights read without a password come from the row on which the data
// module's users table stands (the logged-in user); rights behind a
// password are looked up in the screen's own copy of the users table.

#include <QString>
#include <functional>
#include <optional>

#include "data/money.h"
#include "platform/windowtexts.h"

class Tposmodule;

namespace sale {

class TouchSession;

inline const QString kNoPrivileges = platform::windowText("No Priviligies!!!");
inline const QString kNotEnoughPoints = platform::windowText("not enough Point Or Item No Support !!");
inline const QString kSaleManObligatory = platform::windowText("Sale Man Obligatory!!!");
inline const QString kDiscountOutOfRange =
    platform::windowText("The Discount Must Be Between 0 And 100 %!!!");
inline const QString kErrorToSave = platform::windowText("Error To Save!!!");
// Prompts of the line commands, also asked by the cash invoice.
inline const QString kDiscountPrompt = platform::windowText("Enter Discount % Or Amount:");
inline const QString kNewPricePrompt = platform::windowText("Enter The New Price:");
inline const QString kPasswordPrompt = platform::windowText("Enter Password:");

// A plain message for a command whose window comes with a later part of the
// till.
void notAvailable(const QString& what);

// --- how the screens differ ---------------------------------------------------

struct CommandOptions {
    // Keys "1" to "9" also change a line of a printed bill.
    bool quantityKeysOnPrinted = true;
    // What the quantity keypad accepts.
    enum class Keypad {
        Touch,     // 0 refused; a negative number needs NADJUST
        ItemMenu,  // a number above 0; 0 or a negative number needs NADJUST
        Any,       // any number, without a right or a message
    };
    Keypad keypad = Keypad::Touch;
    // The table bill's rules. Quantity keys "0" to "9" (else "1" to "9");
    // the keys and the keypad refuse a line that was sent to the kitchen or
    // numbered for its screen, and the keys a paid bill; a number of 0 or
    // less from the keypad needs NADJUST and is ignored with CLOSINGREST
    // "True". The delete key deletes a line not yet sent, and gives a sent
    // line a reversing line (with MYDEL 1: deletes it behind a password with
    // POSDELETE). "Discount" reads the number keypad and gives each line
    // the typed percentage, capped at the item's MAXDISC, on a bill not
    // printed.
    bool tableRules = false;
    // The delete key removes the line at once, without MYDEL, a password or
    // a look at the bill's PAID.
    bool deleteAtOnce = false;
    // The right of the logged-in user that a price change needs.
    QString priceRight = QStringLiteral("posPRICE");
    // "Notes" clears the line's DEBITLC (and so saves the line).
    bool notesClearDebitLc = true;
    // "Discount" gives every line the typed percentage as it is, without the
    // item's own discount or its MAXDISC.
    bool flatDiscount = false;

    static CommandOptions touchCash() { return {}; }
    static CommandOptions itemMenu();
    static CommandOptions multiPrice();
    static CommandOptions tableBill();
};

// --- quantities --------------------------------------------------------------

// Keys "1" to "9" (and "0" under the table rules): the current line's
// quantity (on a printed bill only when the screen allows it).
bool quantityKey(TouchSession& s, int n);
// The red key: the number keypad, as the screen's rule says. Nothing on a
// printed bill.
bool quantityDialog(TouchSession& s);
// The gram keys: "050 g" is 0.05, "50 g" too (the caption's leading number,
// in grams).
std::optional<Money> gramQuantity(const QString& caption);
bool gramKey(TouchSession& s, const QString& caption);

// --- deleting and voiding ------------------------------------------------------

// The delete key: at once with the settings' MYDEL 1 (or where the screen
// deletes at once), else behind the password of a user with posdelete. Not
// on a printed bill, nor on a paid one unless the screen deletes at once.
bool deleteLine(TouchSession& s);
// "Void" and "Void Current Item": a reversing line of the current line
// (same item, price, pack, discount, VAT and station, quantity negated),
// behind the minus-quantity password when the settings ask for it.
bool voidLine(TouchSession& s);
// "Delete The Last transaction" (F6): the current line, behind the password
// of a user with posdelete.
bool deleteLastTransaction(TouchSession& s);

// --- discounts -------------------------------------------------------------------

// What a typed discount is: a percentage (0 to 100), an amount (101 or
// more) or neither.
enum class DiscountKind { Percent, Amount, OutOfRange };
DiscountKind discountKind(Money typed);
// The percentage of the bill an amount stands for, multiplied before it is
// divided so that it keeps its four decimals (1,000 of 9,000 is 11.1111 %);
// nothing when the bill's total is 0 (there is nothing to spread it over).
std::optional<Money> amountAsPercent(Money amount, Money billTotal);
// A line's discount: the bill's percentage plus the item's own discount,
// capped at the item's MAXDISC when it has one, and never above 100.
Money lineDiscount(Money percent, Money itemDiscount, std::optional<Money> maxDiscount);

// "Discount": every line, from a percentage or an amount.
bool discountAll(TouchSession& s);
// "%": the current line's discount as typed, 0 to 100.
bool percentDiscount(TouchSession& s);

// --- the line and the bill ---------------------------------------------------------

// "Notes": the note dialog for the current line. Not on a printed bill.
bool lineNotes(TouchSession& s);
// "Booking": the current line is held back from the kitchen ("BOOK") or
// released ("False"). Not on a printed bill.
bool toggleBooking(TouchSession& s);
// "Free By Point": the customer pays the current line with points. The
// points movement is written first; the line is freed only when that
// succeeded.
bool freeByPoint(TouchSession& s);
// "Sales Man": the chef picker; the bill's sales person goes onto every line.
bool salesMan(TouchSession& s);
// "Dine In / Take Away": switches the bill's TABLENO; gives the new value.
QString dineInTakeAway(TouchSession& s);
// "New": another cash bill, when the current one has lines or there is
// none (a bill that could not be started).
bool newBill(TouchSession& s);
// Double-click on a line: its price, for a user with the screen's price
// right.
bool changePrice(TouchSession& s);
// "Exclude Vat": no VAT on any line.
void excludeVat(TouchSession& s);
// "Open Invoice After Print": a printed bill opens again for a user with
// esinv, whose password is typed in the password box or, with `keypad`,
// on the password keypad (the table bill's).
bool openInvoiceAfterPrint(TouchSession& s, bool keypad = false);

// The customer chosen for the bill ("Contact Info").
struct ChosenCustomer {
    int id = 0;
    QString name;
    Money balance;
};
void setCustomer(TouchSession& s, const ChosenCustomer& c);
// The customer window, once it is there: shows it and gives the customer
// chosen, nothing when cancelled. While empty, "Contact Info" says that it
// is not available yet.
std::function<std::optional<ChosenCustomer>(Tposmodule&)>& customerWindow();
bool contactInfo(TouchSession& s);

// --- the till -----------------------------------------------------------------------

// "Open Drawer" (F3): prints "drawer.fr3", which kicks the drawer.
bool openDrawer(Tposmodule& m);
// "Printer On /Off": switches the settings' MYPRN between "ON" and "OFF"
// and writes it; gives the new value.
QString switchPrinter(Tposmodule& m);

// "Cash In/Back", up to the tender dialog.
enum class CashInBack {
    SalesManMissing,  // "Sale Man Obligatory!!!" was shown
    CloseScreen,      // the bill has no lines: the screen closes
    Tender,           // line and bill are posted: the tender dialog comes next
    NotSaved,         // the line or the bill could not be saved (the cashier was told)
};
CashInBack cashInBack(TouchSession& s);

}  // namespace sale
