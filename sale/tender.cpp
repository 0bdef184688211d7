#include "sale/tender.h"

#include <QDebug>

#include "data/dataset.h"
#include "data/p_posmodule.h"
#include "ui/keypadrule.h"

namespace sale {

namespace {

Field& F(Dataset& ds, const char* name) {
    return ds[QString::fromLatin1(name)];
}

}  // namespace

QString tenderAmountText(Money amount) {
    return amount.toExactString();
}

std::optional<Money> readTenderNumber(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return Money();
    try {
        return Money::parse(t);
    } catch (const std::exception&) {
        return std::nullopt;  // not a number, or too large to be one
    }
}

std::optional<Money> tenderChange(const QString& amount, const QString& cashLocal, const QString& cashSecond,
                                  Money rate) {
    const auto a = readTenderNumber(amount);
    const auto c1 = readTenderNumber(cashLocal);
    const auto c2 = readTenderNumber(cashSecond);
    if (!a || !c1 || !c2) return std::nullopt;
    try {
        // The product rounds to four decimals, halves to even; the sums are exact.
        return (*c1 - *a) + *c2 * rate;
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

void Tender::resume(Money cashLocal, Money cashSecond) {
    cashLocal_ = cashLocal.toExactString();
    cashSecond_ = cashSecond.toExactString();
    recompute();
}

void Tender::press(const QString& caption) {
    if (caption.isEmpty()) {
        const bool changed = cashLocal_ != QLatin1String("0") || cashSecond_ != QLatin1String("0");
        cashLocal_ = cashSecond_ = QStringLiteral("0");
        if (changed) recompute();
        return;
    }
    setText(active_, ui::keypadAppend(text(active_), caption));
}

void Tender::setText(Field f, const QString& t) {
    // As with an edit field, only a real change of the text counts.
    if (text(f) == t) return;
    text(f) = t;
    recompute();
}

void Tender::recompute() {
    change_ = Money();
    const auto c = tenderChange(amount_, cashLocal_, cashSecond_, rate_);
    if (!c) return;  // the shown change stays as it was
    change_ = *c;
    changeShown_ = tenderChangeText(change_);
}

QString closeInvoice(Dataset& bill, const Tender& t) {
    try {
        if (!bill.isEditing()) bill.edit();
        if (!t.cashLocal().trimmed().isEmpty()) {
            const auto v = readTenderNumber(t.cashLocal());
            if (!v) return QStringLiteral("'%1' is not a valid number").arg(t.cashLocal());
            F(bill, "CASHIN").setValue(*v);
        }
        if (!t.cashSecond().trimmed().isEmpty()) {
            const auto v = readTenderNumber(t.cashSecond());
            if (!v) return QStringLiteral("'%1' is not a valid number").arg(t.cashSecond());
            F(bill, "CASHINUS").setValue(*v);
        }
        F(bill, "CASHOUT").setValue(t.change());
        bill.post();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
    return QString();
}

void leaveTender(Dataset& bill, const Tender& t) {
    try {
        const auto cash = readTenderNumber(t.cashLocal());
        if (!cash || !bill.isActive()) return;
        if (!bill.isEditing()) bill.edit();
        F(bill, "CASHIN").setValue(*cash);
        // The change worked out last, which is what the dialog shows.
        F(bill, "CASHOUT").setValue(t.change());
    } catch (const std::exception& e) {
        qWarning() << "tender, leaving:" << e.what();
    }
}

QString attachCustomer(Tposmodule& m, int contactId, const QString& name) {
    Dataset& bill = *m.CURRFAC;
    Dataset& lines = *m.items;
    try {
        if (!bill.isEditing()) bill.edit();
        F(bill, "NAME").setValue(name);
        F(bill, "CONTACT").setValue(contactId);
        bill.post();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
    try {
        m.tocontact->close();
        m.tocontact->open();
    } catch (const std::exception& e) {
        qWarning() << "tender, contacts:" << e.what();
    }
    try {
        const db::Value contact = F(bill, "CONTACT").value();
        lines.first();
        while (!lines.eof()) {
            lines.edit();
            F(lines, "CONTACT").setValue(contact);
            lines.post();
            lines.next();
        }
    } catch (const std::exception& e) {
        if (lines.isEditing()) lines.cancel();
        return QString::fromUtf8(e.what());
    }
    return QString();
}

}  // namespace sale
