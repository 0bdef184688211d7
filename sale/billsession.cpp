#include "sale/billsession.h"

#include <QDebug>

#include "data/dataset.h"
#include "data/p_posmodule.h"

namespace sale {

namespace {

// The bills query's replaceable line for the open cash bills, and the line
// that shows every bill.
const QString kOpenCashBills = QStringLiteral(" WHERE iactive='C'");
const QString kEveryBill = QStringLiteral(" ");

const QString kNoNewBill = QStringLiteral("A new bill could not be started.");
const QString kNotSaved = QStringLiteral("Error To Save!!!");

}  // namespace

BillSession::BillSession(Tposmodule& module, BillKind kind) : m(module), kind_(kind) {}

Bill BillSession::bill() const {
    return Bill(*m.CURRFAC);
}

BillLine BillSession::line() const {
    return BillLine(*m.items);
}

bool BillSession::hasLines() const {
    Dataset& lines = *m.items;
    return lines.isActive() && !lines.isEmpty();
}

bool BillSession::printed() const {
    const Bill b = bill();
    return b.exists() && b.printed();
}

bool BillSession::paid() const {
    const Bill b = bill();
    return b.exists() && b.paid();
}

void BillSession::showBills() {
    Dataset& bills = *m.CURRFAC;
    bills.close();
    bills.setSqlLine(1, kOpenCashBills);
    bills.open();
    Dataset& lines = *m.items;
    if (!lines.isActive()) lines.open();
}

void BillSession::releaseBills() {
    Dataset& bills = *m.CURRFAC;
    try {
        bills.close();
    } catch (const std::exception& e) {
        qWarning() << "closing the bills:" << e.what();
    }
    bills.setSqlLine(1, kEveryBill);
}

Outcome BillSession::startBill() {
    return attempt(kNoNewBill, [&] {
        Dataset& bills = *m.CURRFAC;
        try {
            bills.append();
            Bill b(bills);
            if (kind_ == BillKind::TakeAway) b.setTableNo(kTakeAway);
            b.setState(billstate::kCash);
            b.post();
        } catch (...) {
            rollBack(bills);
            throw;
        }
    });
}

Outcome BillSession::openWaitingOrNew() {
    Outcome o = attempt(kNoNewBill, [&] { showBills(); });
    if (!o) return o;
    if (m.CURRFAC->isEmpty()) return startBill();
    return attempt(kNoNewBill, [&] { m.CURRFAC->first(); });
}

Outcome BillSession::nextBill() {
    Outcome o = attempt(kNoNewBill, [&] {
        Dataset& bills = *m.CURRFAC;
        bills.close();
        bills.open();
    });
    if (!o || !m.CURRFAC->isEmpty()) return o;
    return startBill();
}

Outcome BillSession::newBesideCurrent() {
    if (!hasLines()) return Outcome::refused(QString());
    return startBill();
}

Outcome BillSession::saveLine() {
    Dataset& lines = *m.items;
    if (!lines.isActive() || !lines.isEditing()) return Outcome::done();
    Outcome o = attempt(QStringLiteral("The current line could not be saved; it was dropped."),
                        [&] { lines.post(); });
    if (!o) rollBack(lines);
    return o;
}

Outcome BillSession::saveBill() {
    Dataset& bills = *m.CURRFAC;
    if (!bills.isActive() || !bills.isEditing()) return Outcome::done();
    Outcome o = attempt(kNotSaved, [&] { bills.post(); });
    if (!o) rollBack(bills);
    return o;
}

Outcome BillSession::saveEdits() {
    Outcome line = saveLine();
    Outcome bill = saveBill();
    return bill ? line : bill;
}

BillSession::Left BillSession::leave(bool dropEmpty) {
    Left left;
    const Outcome line = saveLine();
    const Outcome bill = saveBill();
    left.outcome = bill ? line : bill;
    left.billSaved = bill.ok();
    Dataset& bills = *m.CURRFAC;
    if (!bills.isActive() || bills.isEmpty()) return left;
    left.billId = this->bill().id();
    left.hasLines = hasLines();
    // A bill that could not be saved is left as it stands in the database.
    if (!left.billSaved) return left;
    if (!left.hasLines && dropEmpty) {
        Outcome o = attempt(kNotSaved, [&] { bills.remove(); });
        if (!o) left.outcome = o;
    }
    return left;
}

Outcome BillSession::retire(const db::Value& billId) {
    return attempt(kNotSaved, [&] {
        m.items->close();
        m.CURRFAC->close();
        if (!billId.isNull())
            m.pos().exec(QStringLiteral("update currfac set iactive='False' where id = ?"), {billId});
        m.pos().exec(QStringLiteral(
            "DELETE FROM CURRFAC WHERE iactive='False'  and  ID NOT IN (SELECT CURRFAC FROM ITEMS)"));
    });
}

TouchTotals BillSession::sumBill(const TotalsOptions& options) {
    return RzDBGrid1Exit(m, options);
}

}  // namespace sale
