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
// The multi-price screen also keeps the delivery bills it works on: a bill
// becomes a delivery bill there (state "D") and must stay its current bill.
// Its till holds them (HELDBY) from their first row until it leaves.
const QString kOpenCashAndOwnDelivery =
    QStringLiteral(" WHERE iactive='C' or (iactive='D' and HELDBY = CURRENT_CONNECTION)");

const QString kNoNewBill = QStringLiteral("A new bill could not be started.");
const QString kHeldElsewhere = QStringLiteral("This bill is open on another till.");
const QString kNotOpen = QStringLiteral("This bill is already closed, or open on another till.");

// Takes a bill for this till (the attachment of its connection): free
// bills, bills it holds already and bills of a till that is gone.
const QString kClaim = QStringLiteral(
    "update CURRFAC set HELDBY = CURRENT_CONNECTION where ID = ? and (HELDBY is null or "
    "HELDBY = CURRENT_CONNECTION or not exists (select 1 from MON$ATTACHMENTS a "
    "where a.MON$ATTACHMENT_ID = CURRFAC.HELDBY))");
const QString kNotSaved = QStringLiteral("Error To Save!!!");

}  // namespace

void showEveryBill(Tposmodule& m) {
    Dataset& bills = *m.CURRFAC;
    try {
        bills.close();
    } catch (const std::exception& e) {
        qWarning() << "closing the bills:" << e.what();
    }
    bills.setFiltered(false);
    bills.setFilter(QString());
    bills.setSqlLine(1, kEveryBill);
}

KeptBills::KeptBills(Tposmodule& m) : m_(m) {
    Dataset& bills = *m.CURRFAC;
    Dataset& lines = *m.items;
    line_ = bills.sql().value(1);
    filter_ = bills.filter();
    filtered_ = bills.isFiltered();
    billsOpen_ = bills.isActive();
    linesOpen_ = lines.isActive();
    linesCached_ = lines.cachedUpdates();
    if (billsOpen_ && !bills.isEmpty()) billId_ = bills.fieldByName(QStringLiteral("ID")).value();
}

bool KeptBills::unchanged() const {
    Dataset& bills = *m_.CURRFAC;
    Dataset& lines = *m_.items;
    if (bills.isActive() != billsOpen_ || bills.sql().value(1) != line_ || bills.filter() != filter_ ||
        bills.isFiltered() != filtered_ || lines.isActive() != linesOpen_ ||
        lines.cachedUpdates() != linesCached_)
        return false;
    if (!billsOpen_ || billId_.isNull()) return true;
    return !bills.isEmpty() && bills.fieldByName(QStringLiteral("ID")).value() == billId_;
}

Outcome KeptBills::restore() {
    if (unchanged()) return Outcome::done();
    return attempt(QStringLiteral("The bill could not be shown again."), [&] {
        Dataset& bills = *m_.CURRFAC;
        Dataset& lines = *m_.items;
        bills.close();
        bills.setSqlLine(1, line_);
        bills.setFilter(filter_);
        bills.setFiltered(filtered_);
        if (!billsOpen_) {
            lines.close();
            return;
        }
        bills.open();
        // The bill itself, unless it has gone meanwhile (closed on another
        // till): the query then stands where it opens.
        if (!billId_.isNull()) bills.locate(QStringLiteral("ID"), billId_);
        if (!linesOpen_) {
            lines.close();
            return;
        }
        // Opening the lines turns their cache off: it is turned back on after.
        if (!lines.isActive()) lines.open();
        if (lines.cachedUpdates() != linesCached_) lines.setCachedUpdates(linesCached_);
    });
}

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
    bills.setSqlLine(1, kind_ == BillKind::MultiPrice ? kOpenCashAndOwnDelivery : kOpenCashBills);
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
    // Off the screen the till works on no bill: every bill it still holds
    // (one it stepped away from with "New", the multi-price screen's
    // delivery bills) is free for the other tills and the delivery board.
    try {
        m.pos().exec(QStringLiteral("update CURRFAC set HELDBY = null where HELDBY = CURRENT_CONNECTION"));
    } catch (const std::exception& e) {
        // They are free again once this till's attachment ends.
        qWarning() << "letting go of the bills:" << e.what();
    }
}

Outcome BillSession::startBill() {
    if (kind_ == BillKind::Cash) return startBill(QString(), billstate::kCash);
    return startBill(kTakeAway, billstate::kCash);
}

Outcome BillSession::startDeliveryBill() {
    return startBill(kDeliveryTable, billstate::kDelivery);
}

Outcome BillSession::startBill(const QString& tableNo, const QString& state) {
    // A till left on no bill shows the open bills again, and is left on
    // none again when the new bill fails.
    const bool onNone = !m.CURRFAC->isActive();
    Outcome o = attempt(kNoNewBill, [&] {
        Dataset& bills = *m.CURRFAC;
        if (onNone) showBills();
        // The bill is this till's from its first row on: another till's
        // strip never finds it free between its insert and its claim.
        const db::Value till = m.pos().scalar(QStringLiteral("select CURRENT_CONNECTION from RDB$DATABASE"));
        try {
            bills.append();
            Bill b(bills);
            if (!tableNo.isEmpty()) b.setTableNo(tableNo);
            b.setState(state);
            b.setHolder(till);
            b.post();
        } catch (...) {
            rollBack(bills);
            throw;
        }
    });
    if (o) o = claim(bill().id());
    if (!o && onNone) standOnNone();
    return o;
}

void BillSession::standOnNone() {
    try {
        m.CURRFAC->close();
    } catch (const std::exception& e) {
        qWarning() << "closing the bills:" << e.what();
    }
}

Outcome BillSession::claim(const db::Value& billId) {
    int64_t changed = 0;
    Outcome o = attempt(kNotSaved, [&] { changed = m.pos().exec(kClaim, {billId}); });
    if (!o) return o;
    return changed == 1 ? Outcome::done() : Outcome::refused(kHeldElsewhere);
}

void BillSession::release(const db::Value& billId) {
    if (billId.isNull()) return;
    try {
        m.pos().exec(
            QStringLiteral("update CURRFAC set HELDBY = null where ID = ? and HELDBY = CURRENT_CONNECTION"),
            {billId});
    } catch (const std::exception& e) {
        // The bill stays marked until this till's attachment ends, when
        // another till may take it over.
        qWarning() << "releasing bill" << billId.toString() << "failed:" << e.what();
    }
}

bool BillSession::claimFirstOpen() {
    Dataset& bills = *m.CURRFAC;
    for (bills.first(); !bills.eof(); bills.next())
        if (claim(bill().id()).ok()) return true;
    return false;
}

Outcome BillSession::choose(int row) {
    Dataset& bills = *m.CURRFAC;
    if (!bills.isActive() || row < 1 || row > bills.recordCount()) return Outcome::refused(QString());
    const db::Value current = bill().exists() ? bill().id() : db::Value();
    Outcome saved = saveEdits();
    if (!saved) return saved;
    const db::Value target = bills.valueAt(row - 1, bills.fieldByName(QStringLiteral("ID")).index());
    if (target == current) return Outcome::done();
    Outcome o = claim(target);
    if (!o) return o;
    release(current);
    return attempt(kNotSaved, [&] { bills.locate(QStringLiteral("ID"), target); });
}

db::TransactionOptions BillSession::waitingWrite() const {
    db::TransactionOptions options;
    options.lockTimeoutSeconds = lockWaitSeconds;
    return options;
}

Outcome BillSession::claimForClose() {
    int64_t changed = 0;
    Outcome o = attempt(kNotSaved, [&] {
        const QString open = kind_ == BillKind::MultiPrice ? QStringLiteral(" and IACTIVE in ('C', 'D')")
                             : kind_ == BillKind::Table    ? QStringLiteral(" and IACTIVE in ('True', 'D')")
                                                           : QStringLiteral(" and IACTIVE = 'C'");
        // Another till writing the bill (opening its table, charging it) is
        // waited for; past the wait the cashier is told in words.
        db::inWaitingTransaction(m.pos(), lockWaitSeconds,
                                 [&] { changed = m.pos().exec(kClaim + open, {bill().id()}); });
    });
    if (!o) return o;
    return changed == 1 ? Outcome::done() : Outcome::refused(kNotOpen);
}

Outcome BillSession::openWaitingOrNew() {
    Outcome o = attempt(kNoNewBill, [&] { showBills(); });
    if (!o) return o;
    bool claimed = false;
    o = attempt(kNoNewBill, [&] { claimed = claimFirstOpen(); });
    if (!o || claimed) return o;
    return startBill();
}

Outcome BillSession::nextBill() {
    bool claimed = false;
    Outcome o = attempt(kNoNewBill, [&] {
        Dataset& bills = *m.CURRFAC;
        bills.close();
        bills.open();
        claimed = claimFirstOpen();
    });
    if (o && !claimed) o = kind_ == BillKind::MultiPrice ? startDeliveryBill() : startBill();
    // Without a bill of its own the till stands on none rather than on
    // another till's bill, where its lines would go.
    if (!o) standOnNone();
    return o;
}

Outcome BillSession::newBesideCurrent() {
    if (!hasLines()) return Outcome::refused(QString());
    // The cash invoice's further bills ("New", F8) are take-away bills.
    if (kind_ == BillKind::Cash) return startBill(kTakeAway, billstate::kCash);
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
    if (left.billSaved && !left.hasLines && dropEmpty) {
        Outcome o = attempt(kNotSaved, [&] { bills.remove(); });
        if (!o) left.outcome = o;
    }
    // Released after an empty bill is removed, so that no other till takes
    // it up in between.
    release(left.billId);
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
