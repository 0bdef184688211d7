/*
 * Works out the Help Desk tender from plain texts and writes it to the bill. The free functions
 * read the texts and compute the change. Tender holds the amount, the two cash texts and the
 * active field; press, setText, setAmount and resume call recompute, which refreshes change_ and
 * its shown text. closeInvoice posts the cash and the change to the current bill, while
 * leaveTender only leaves them in editing. attachCustomer sets the customer on the bill first and
 * then on each line.
 */
#include "sale/tender.h"

#include <QDebug>

#include "data/dataset.h"
#include "data/p_posmodule.h"
#include "platform/dialogs.h"
#include "sale/bill.h"
#include "ui/keypadrule.h"

namespace sale {

QString tenderAmountText(Money amount) {
    return amount.toExactString();
}

std::optional<Money> readTenderNumber(const QString& text) {
    const QString t = text.trimmed();
    // An empty field reads as zero, so a cleared field counts as no cash rather than as an error.
    if (t.isEmpty()) return Money();
    return Money::tryParse(t);  // nothing: not a number, or too large to be one
}

std::optional<Money> tenderChange(const QString& amount, const QString& cashLocal, const QString& cashSecond,
                                  Money rate) {
    const auto a = readTenderNumber(amount);
    const auto c1 = readTenderNumber(cashLocal);
    const auto c2 = readTenderNumber(cashSecond);
    // One unreadable text gives no change at all. Example: amount "12.5", local "20", second "1",
    // rate 3 gives (20 - 12.5) + 1 x 3 = 10.50.
    if (!a || !c1 || !c2) return std::nullopt;
    try {
        // The change is handed over in cents: rounded to the cent, halves
        // to even.
        return ((*c1 - *a) + *c2 * rate).rounded(2);
    } catch (const std::exception&) {
        return std::nullopt;  // beyond what money holds
    }
}

QString tenderChangeText(Money change) {
    return change.format(QStringLiteral("#,##0.00;-#,##0.00 "));
}

void Tender::start(Money amount, Money rate) {
    amount_ = tenderAmountText(amount);
    rate_ = rate;
    cashLocal_ = QStringLiteral("0");
    active_ = Field::CashLocal;
    change_ = Money();
}

void Tender::setAmount(Money amount) {
    amount_ = tenderAmountText(amount);
    recompute();
}

void Tender::resume(Money cashLocal, Money cashSecond) {
    cashLocal_ = cashLocal.toExactString();
    cashSecond_ = cashSecond.toExactString();
    recompute();
}

void Tender::press(const QString& caption) {
    if (caption.isEmpty()) {
        // The clearing key recomputes only when a field was not already "0", so pressing it twice
        // in a row changes nothing the second time.
        const bool changed = cashLocal_ != QLatin1String("0") || cashSecond_ != QLatin1String("0");
        cashLocal_ = cashSecond_ = QStringLiteral("0");
        if (changed) recompute();
        return;
    }
    // keypadAppend builds the new text from the active field's current text and the key; setText
    // then recomputes only if the result differs.
    setText(active_, ui::keypadAppend(text(active_), caption));
}

void Tender::setText(Field f, const QString& t) {
    // As with an edit field, only a real change of the text counts.
    if (text(f) == t) return;
    text(f) = t;
    recompute();
}

void Tender::recompute() {
    // change_ drops to zero before the attempt, so after an unreadable text change() reads 0 while
    // changeShown_ still shows the last good change.
    change_ = Money();
    const auto c = tenderChange(amount_, cashLocal_, cashSecond_, rate_);
    if (!c) return;  // the shown change stays as it was
    change_ = *c;
    changeShown_ = tenderChangeText(change_);
}

QString closeInvoice(Dataset& bills, const Tender& t) {
    try {
        Bill bill(bills);
        bill.edit();
        // An empty local cash keeps the cash the bill already records (cashIn), but the change
        // from the dialog is still written.
        if (!t.cashLocal().trimmed().isEmpty()) {
            const auto v = readTenderNumber(t.cashLocal());
            if (!v) return QStringLiteral("'%1' is not a valid number").arg(t.cashLocal());
            bill.setTender(*v, t.change());
        } else {
            bill.setTender(bill.cashIn(), t.change());
        }
        // An empty second-currency text leaves the bill's second cash as it was.
        if (!t.cashSecond().trimmed().isEmpty()) {
            const auto v = readTenderNumber(t.cashSecond());
            if (!v) return QStringLiteral("'%1' is not a valid number").arg(t.cashSecond());
            bill.setCashInSecond(*v);
        }
        bill.post();
    } catch (const std::exception& e) {
        return errorText(e);
    }
    return QString();
}

void leaveTender(Dataset& bills, const Tender& t) {
    try {
        const auto cash = readTenderNumber(t.cashLocal());
        // Both checks come before edit, so an unreadable cash or a closed query leaves the bill
        // out of editing and unchanged.
        if (!cash || !bills.isActive()) return;
        Bill bill(bills);
        bill.edit();
        // The change worked out last, which is what the dialog shows.
        bill.setTender(*cash, t.change());
    } catch (const std::exception& e) {
        ui::show(Outcome::failed(QStringLiteral("The cash typed could not be kept on the bill."), e));
    }
}

QString attachCustomer(Tposmodule& m, int contactId, const QString& name) {
    Dataset& bill = *m.CURRFAC;
    Dataset& lines = *m.items;
    try {
        Bill b(bill);
        b.edit();
        b.setName(name);
        b.setContact(contactId);
        b.post();
    } catch (const std::exception& e) {
        rollBack(bill);
        return errorText(e);
    }
    // The contacts are read again only after the bill posted; a failure here is logged and does
    // not change the result.
    try {
        m.tocontact->close();
        m.tocontact->open();
    } catch (const std::exception& e) {
        // Only the customer list shown is older than it could be.
        qWarning() << "tender, contacts:" << e.what();
    }
    try {
        // The contact is read back from the posted bill, so each line gets the value the bill
        // stored. The lines are walked from the first one.
        const int64_t contact = Bill(bill).contact();
        lines.first();
        while (!lines.eof()) {
            BillLine line(lines);
            line.edit();
            line.setContact(contact);
            line.post();
            lines.next();
        }
    } catch (const std::exception& e) {
        rollBack(lines);
        return errorText(e);
    }
    return QString();
}

}  // namespace sale
