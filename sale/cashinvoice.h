#pragma once
// The keyboard-and-scanner cash invoice without its window: the entry with
// the cash invoice's rules, the running total and the credit account it is
// checked against, the display figures, the discount commands, the
// customers and accounts, parked bills, the paid-amount check and the close.
// The window (sale/p_cashinv.h) calls these; the tests call them too.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

#include "data/money.h"
#include "platform/windowtexts.h"
#include "sale/touchsession.h"

class Trepmodule;

namespace sale {

inline const QString kCreditLimitLow = platform::windowText("The Credit Limit Are Low !!!");
inline const QString kNoQty = platform::windowText("No Qty !!");
inline const QString kWrongAmount = platform::windowText("Wrong Amount !!!");
inline const QString kInvoiceBelowZero = platform::windowText("Invoice <0 Not Allowed!!!");
inline const QString kPriceZeroNotAllowed = platform::windowText("Price Zero Not allowed!!!");
inline const QString kWeightPortIncorrect = platform::windowText("Weigth Port Incorrect!!");
inline const QString kReady = platform::windowText("Ready ");
inline const QString kCashReceipt = QStringLiteral("posinv.fr3");
inline const QString kCashReceiptA4 = QStringLiteral("posinva4.fr3");

// --- rules -----------------------------------------------------------------

// "Item Disc": 101 or more is an amount off the line, as a percentage of its
// total on top of the item's own discount; less is the percentage itself.
// Nothing for an amount on a line whose total is 0.
std::optional<Money> itemDiscountPercent(Money typed, Money lineTotal, Money itemDiscount);
// "Disc. Amount": the amount as a percentage of the line's total, on top of
// the item's own discount. Nothing when the line's total is 0.
std::optional<Money> amountDiscountPercent(Money amount, Money lineTotal, Money itemDiscount);
// "Discount To ALL": 101 or more is an amount spread over the bill's total,
// less a percentage; the item's own discount is added either way. Nothing
// for an amount on a bill whose total is 0.
std::optional<Money> allDiscountPercent(Money typed, Money billTotal, Money itemDiscount);
// The caps, the item's first, then the authorising user's; never above 100.
Money capDiscount(Money percent, std::optional<Money> itemMax, std::optional<Money> userMax);
// A typed discount the cash invoice refuses (as the touch screens do): a
// percentage below 0 or above 100, or an `amount` below 0, above the total
// `base` it comes off, or off a total below 0. An amount off a total of 0
// is not refused: it changes nothing.
bool discountRefused(Money typed, Money base, bool amount);

// The entry refuses a line once the running total and the account's balance
// would pass its credit limit.
bool creditExceeded(Money runningTotal, Money balance, Money limit);
// Enter in the paid field: whether the close may go on. "0.00" and a text
// that is no number skip the check; a paid amount below the total is refused.
bool paidAccepted(const QString& paidText, Money total);
// What a block read from the scale puts into the entry field: every
// character other than a digit or "." becomes a blank, the text is trimmed,
// and a leading "." gets a "0". Empty when nothing is left.
QString scaleText(const QByteArray& block);

// The back office's credit account attached to the bill ("Credit Account").
struct CreditAccount {
    QString sid, name;
    Money limit, balance;
};

// --- the screen's session ---------------------------------------------------

struct CashCloseResult {
    enum class Status { NoLines, Cancelled, Failed, Closed };
    Status status = Status::Failed;
    QStringList problems;  // what did not work, the bill closed anyway
    bool receiptPrinted = false;
    Money total;
};

class CashInvoice : public TouchSession {
public:
    explicit CashInvoice(Tposmodule& module);

    Money pending, pointBalance;  // the storage of the session's pending quantity and point balance
    Money runningTotal;           // what the credit check adds the new line to
    std::optional<CreditAccount> credit;
    bool receiptPrinted = false;  // one receipt per showing
    bool paidMode = false;
    db::Value selectedLine;  // the line "Void" and the discounts work on

    // A showing begins: no pending quantity, running total 0, no receipt yet.
    void startShowing();

    // The display figures after the totals.
    struct Shown {
        Money total;             // the lines' totals, plus VAT unless prices include it
        Money vat;               // the lines' VAT amounts
        Money allQty;            // every line's quantity
        bool belowZero = false;  // TOTALMINUS 1 and a negative bill: the warning
    };
    // The display refresh: the totals (with free units), the shown figures;
    // the running total follows.
    Shown refresh();
    // The same from totals that have just run.
    Shown shown(const TouchTotals& t);
    // The figures alone, without the negative-total warning.
    Shown figures(const TouchTotals& t) const;

    // Enter in the entry field.
    EntryResult enter(const QString& text);
    // "Void": a reversing line of the selected line (the same line, its
    // quantity negated).
    bool voidSelected();
    // Makes the selected line current; false when it is gone.
    bool toSelected();

    // --- commands (each gives whether the bill changed) -----------------------
    bool itemDisc();
    bool discAmount();
    bool discountToAll();
    bool creditAccount();
    bool cardManager();
    bool spPrice();
    bool changeSelectedPrice();
    bool noteCustomer();
    bool renameBill();
    // "Contact" and "Point" through the customer window; with `local`, "LocaL
    // Contact" through the local one on the till's contact copy.
    bool customer(bool local = false);
    // "Point": the loyalty card asked straight away; the till's contact that
    // carries it goes on the bill and its lines.
    bool pointCard();
    Outcome newInvoice();
    // The item menu has handed the bill back: with `accepted` (its OK) a
    // bill being edited is saved; in every case the lines are read again.
    // The display refresh comes next. False when something failed (the
    // cashier was told).
    bool itemMenuReturned(bool accepted);

    // The bill's account is the attached credit account.
    bool onCreditAccount();

    // The tender's end: "OK". The bill's total is worked out from its lines
    // once more (a customer's points may have changed them since the display
    // was refreshed), and its VAT is stored at the two decimals shown.
    CashCloseResult close(Trepmodule& rep);

private:
    // The right `column` of the logged-in user, else a user's password; the
    // authorising user's discount cap in `userMax`.
    bool authorise(const QString& column, std::optional<Money>* userMax = nullptr);
    // The item's own discount and its cap.
    std::pair<Money, std::optional<Money>> itemDiscounts(const QString& item);
    // A discount typed on the selected line, as it stood before.
    struct Given {
        bool amount = false;  // typed as an amount, not a percentage
        Money typed, totalBefore, discountBefore;
    };
    // After the discount: an amount typed comes off the line exactly.
    void amountOffLine(const Given& given);
    QString checkLine(const StockItem& item, BillLine& line, Charged before);
    bool accountDialog(bool attachCredit);
};

}  // namespace sale
