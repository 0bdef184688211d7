#pragma once
// The tender: the amount to pay, the cash handed over in the local currency
// and in the second currency, and the change, worked out as the cashier
// types on the keypad of the "Help Desk" dialog. Kept apart from the window
// so that the arithmetic, the keys and what reaches the bill are reachable
// without a screen.
//
// The keypad types text: the amount keys ("50", "10000") add their digits
// to the active field ("1" then "50" gives "150"), and an entry that reads
// exactly "0" is replaced by the key. The change is
//     (cash in local currency - amount) + cash in second currency x rate
// rounded to four decimals, halves to even, and shown "#,##0.00" with a
// trailing blank after a negative value.

#include <QString>
#include <QStringList>
#include <optional>

#include "data/money.h"

class Dataset;
class Tposmodule;

namespace sale {

// The amount as the dialog shows it: a plain number without grouping and
// with only the decimals it needs ("12.5", "100").
QString tenderAmountText(Money amount);
// A typed amount: blanks around it are ignored and an empty text reads 0;
// nothing when the text is not a number.
std::optional<Money> readTenderNumber(const QString& text);
// The change for the texts of the amount and the two cash fields at `rate`
// (local currency for one unit of the second currency); nothing when one
// of the texts is not a number. To the cent.
std::optional<Money> tenderChange(const QString& amount, const QString& cashLocal, const QString& cashSecond,
                                  Money rate);
// The change as shown: "7.50", "1,400.00", "-10.00 ".
QString tenderChangeText(Money change);

// The keys of the dialog, left to right and top to bottom; the empty
// caption is the clearing key (a picture, no caption).
inline const QStringList kTenderKeys = {
    QStringLiteral("4"), QStringLiteral("3"),     QStringLiteral("2"),
    QStringLiteral("1"), QStringLiteral("50"),    QStringLiteral("100"),
    QStringLiteral("8"), QStringLiteral("7"),     QStringLiteral("6"),
    QStringLiteral("5"), QStringLiteral("10000"), QStringLiteral("20000"),
    QString(),           QStringLiteral("000"),   QStringLiteral("0"),
    QStringLiteral("9"), QStringLiteral("50000"), QStringLiteral("100000")};

// What the dialog holds while it is shown: the three texts, the active cash
// field and the change last worked out.
class Tender {
public:
    enum class Field { CashLocal, CashSecond };

    // A showing: the amount to pay and the bill's rate; both cash fields
    // "0", the local cash active, the change 0 and shown "0".
    void start(Money amount, Money rate);
    // The cash a bill already records, for a bill whose closing printed its
    // receipt and is being finished: the fields show it again.
    void resume(Money cashLocal, Money cashSecond);
    // The amount to pay changed while the dialog is open (the customer
    // cashed points): the change follows, the cash typed stays.
    void setAmount(Money amount);

    const QString& amountText() const { return amount_; }
    const QString& cashLocal() const { return cashLocal_; }
    const QString& cashSecond() const { return cashSecond_; }
    const QString& changeShown() const { return changeShown_; }
    Money change() const { return change_; }
    Money rate() const { return rate_; }
    Field active() const { return active_; }

    void setActive(Field f) { active_ = f; }
    // A key of the keypad on the active field ("" is the clearing key,
    // which puts "0" in both fields).
    void press(const QString& caption);
    // Text typed from a keyboard into a field.
    void setText(Field f, const QString& text);

private:
    QString& text(Field f) { return f == Field::CashLocal ? cashLocal_ : cashSecond_; }
    // Runs after every change of a cash field.
    void recompute();

    QString amount_ = QStringLiteral("0");
    QString cashLocal_ = QStringLiteral("0");
    QString cashSecond_ = QStringLiteral("0");
    QString changeShown_ = QStringLiteral("0");
    Money change_;
    Money rate_;
    Field active_ = Field::CashLocal;
};

// "Close Invoice": the cash and the change into the current bill of the
// bills query, posted. Empty on success, else what went wrong (a cash text
// that is not a number, a failed post); the bill then keeps its edit.
QString closeInvoice(Dataset& bill, const Tender& t);
// Leaving the dialog, whichever way: the bill goes (or stays) in editing
// with the local cash and the change, not posted, so that "Wait" keeps
// what was typed for the next post of the bill. A local cash text that is
// not a number writes nothing.
void leaveTender(Dataset& bill, const Tender& t);

// "Point": the customer goes onto the bill (NAME, CONTACT, posted) and onto
// every line (posted one by one, stopping at the first failure); the local
// contacts table is read again. Empty on success, else the error.
QString attachCustomer(Tposmodule& m, int contactId, const QString& name);

}  // namespace sale
