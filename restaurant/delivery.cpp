/*
 * Keeps the board's delivery list in MYORDER, a read-only query ordered by number, and opens
 * delivery bills on the data module's bills and lines. A TableSession claims each bill for this
 * till. newDelivery and openDelivery open the bills query, create or find the bill, stamp it and
 * open the lines without caching. On any failure they close both datasets and release the claim,
 * so the caller gets an empty billId. The run functions drive a whole command: open the bill, show
 * the bill screen, then finish, which saves through the tables board and reads the cards again.
 */
#include "restaurant/delivery.h"

#include <QDebug>

#include "data/p_posmodule.h"
#include "platform/dialogs.h"
#include "sale/bill.h"

using db::Value;

namespace restaurant {

namespace {

const QString kNotRead = QStringLiteral("The deliveries could not be read.");
const QString kNotOpened = QStringLiteral("The delivery could not be opened.");
const QString kNoCustomer = QStringLiteral("The customer could not be put on the delivery.");

// The count panel's line that chooses the bills it counts.
const QString kCountDeliveries = QStringLiteral("where ") + sale::stateIn({sale::BillState::Delivery});
const QString kCountTables = QStringLiteral("where ") + sale::stateIn({sale::BillState::Table});

}  // namespace

int deliveryCardColour(const QString& prn) {
    // Only a PRN equal to sale::kTrue gives the printed colour. Any other value, an empty one
    // included, gives the base colour.
    return prn == sale::kTrue ? cardcolour::kPrinted : cardcolour::kBase;
}

DeliveryBoard::DeliveryBoard(Tposmodule& module, TablesBoard& tablesBoard)
    : m(module), tables(tablesBoard), MYORDER(QStringLiteral("MYORDER")), session_(module) {
    MYORDER.setConnection(&m.pos());
    MYORDER.setSql({QStringLiteral("select * from currfac"),
                    QStringLiteral("where ") + sale::stateIn({sale::BillState::Delivery}),
                    QStringLiteral("order by autono")});
    MYORDER.setReadOnly(true);
    MYORDER.setFieldDisplayFormat(QStringLiteral("TOTAL"), QStringLiteral("#,0.00;-#,0.00"));
}

Outcome DeliveryBoard::openOrders() {
    return attempt(kNotRead, [&] {
        MYORDER.close();
        MYORDER.open();
    });
}

void DeliveryBoard::closeOrders() {
    sale::closeQuietly(MYORDER);
}

void DeliveryBoard::setDeliveryView(bool on) {
    deliveryView_ = on;
    // The count query is closed before its where line is swapped, so it is read with the new
    // condition when opened next. It is not reopened here.
    sale::closeQuietly(tables.mysum);
    tables.mysum.setSqlLine(1, on ? kCountDeliveries : kCountTables);
}

int DeliveryBoard::rowOfNumber(int64_t autoNo) {
    // Searches the fetched rows in order, and the first row with the number wins. A closed query,
    // or one without AUTONO, gives -1.
    if (!MYORDER.isActive()) return -1;
    const Field* no = MYORDER.findField(QStringLiteral("AUTONO"));
    if (!no) return -1;
    for (int row = 0; row < MYORDER.recordCount(); ++row) {
        const Value v = MYORDER.valueAt(row, no->index());
        if (!v.isNull() && v.toInt() == autoNo) return row;
    }
    return -1;
}

int64_t DeliveryBoard::numberOf(const QString& entry) {
    bool ok = false;
    const int64_t n = entry.trimmed().toLongLong(&ok);
    // Spaces around the entry are dropped first, so " 12 " gives 12. A blank entry, letters or a
    // number too large for 64 bits give 0.
    return ok ? n : 0;
}

Outcome DeliveryBoard::openBills() {
    return attempt(kNotRead, [&] {
        sale::showEveryBill(m);
        m.CURRFAC->open();
    });
}

void DeliveryBoard::closeBills() {
    Dataset& lines = *m.items;
    try {
        // Cached line edits are cancelled before caching is turned off, so none of them is
        // written. An error here is only logged, so both datasets still close.
        if (lines.cachedUpdates()) lines.cancelUpdates();
        lines.setCachedUpdates(false);
    } catch (const std::exception& e) {
        qWarning() << "dropping the delivery's unsaved lines:" << e.what();
    }
    sale::closeQuietly(lines);
    sale::closeQuietly(*m.CURRFAC);
}

void DeliveryBoard::openLines() {
    // A delivery's lines are written as they are made.
    Dataset& lines = *m.items;
    lines.close();
    // Caching is turned off between the close and the open, so each line edit is posted straight
    // to the database.
    lines.setCachedUpdates(false);
    lines.open();
}

TablesBoard::Opened DeliveryBoard::newDelivery(const sale::ChosenCustomer& customer) {
    TablesBoard::Opened r;
    r.outcome = openBills();
    if (!r.outcome) return r;
    r.outcome = session_.startDeliveryBill();
    if (!r.outcome) {
        closeBills();
        return r;
    }
    // appended is set as soon as the bill exists, even when the customer step below fails and the
    // bill is then dropped.
    r.appended = true;
    sale::Bill bill(*m.CURRFAC);
    r.billId = bill.id();
    r.outcome = attempt(kNoCustomer, [&] {
        // A failed edit cancels the half-made record on the bills query, then passes the error on
        // to attempt.
        try {
            bill.edit();
            bill.setName(customer.name);
            bill.setContact(customer.id);
            bill.post();
        } catch (...) {
            sale::rollBack(*m.CURRFAC);
            throw;
        }
        openLines();
    });
    if (!r.outcome) {
        // A delivery without its customer is not kept.
        closeBills();
        // Only an empty bill is removed. A failure to remove it is logged, and the claim is
        // released either way.
        if (const Outcome dropped = session_.dropIfEmpty({r.billId}); !dropped)
            qWarning() << "removing the delivery without its customer:" << dropped.text();
        session_.release(r.billId);
        r.billId = Value();
    }
    return r;
}

TablesBoard::Opened DeliveryBoard::openDelivery(const Value& billId) {
    TablesBoard::Opened r;
    r.outcome = openBills();
    if (!r.outcome) return r;
    Dataset& bills = *m.CURRFAC;
    sale::Bill bill(bills);
    bool found = false;
    r.outcome = attempt(kNotRead, [&] {
        // Found only when the ID is located and the bill is still in delivery state. If not,
        // nothing is claimed, and the outcome stays done with an empty billId.
        found = bills.locate(QStringLiteral("ID"), billId) && bill.billState() == sale::BillState::Delivery;
    });
    if (r.outcome && found) r.outcome = session_.claim(billId);
    if (!r.outcome || !found) {
        closeBills();
        return r;
    }
    r.billId = billId;
    r.outcome = attempt(kNotOpened, [&] {
        try {
            bill.edit();
            // Opening the delivery again stamps the delivery table and state before the lines are
            // opened.
            bill.setTableNo(sale::kDeliveryTable);
            bill.setState(sale::BillState::Delivery);
            bill.post();
        } catch (...) {
            sale::rollBack(bills);
            throw;
        }
        openLines();
    });
    if (!r.outcome) {
        closeBills();
        session_.release(r.billId);
        r.billId = Value();
    }
    return r;
}

Outcome DeliveryBoard::finish(const Value& billId) {
    // The tables' own end: the bill saved, removed without lines, let go.
    const Outcome o = tables.finishTable(billId);
    // The cards are read again even when finishing failed. The finish's outcome is returned, not
    // the reread's.
    ui::show(openOrders());
    return o;
}

int DeliveryBoard::runNewDelivery(const PickCustomer& pick, const ShowBill& show) {
    int taken = 0;
    // The loop repeats only in the delivery view and after an OK screen. Three deliveries followed
    // by a cancelled pick return 3. A cancelled bill screen still finishes its bill, but it ends
    // the loop and is not counted.
    for (;;) {
        const std::optional<sale::ChosenCustomer> customer = pick();
        if (!customer) break;
        const TablesBoard::Opened opened = newDelivery(*customer);
        if (!ui::show(opened.outcome)) {
            ui::show(openOrders());
            break;
        }
        const bool ok = show();
        ui::show(finish(opened.billId));
        if (ok) ++taken;
        if (!ok || !deliveryView_) break;
    }
    return taken;
}

void DeliveryBoard::runOpenCard(int row, const ShowBill& show) {
    // A row outside the list, or a closed list, does nothing.
    if (!MYORDER.isActive() || row < 0 || row >= MYORDER.recordCount()) return;
    const Value id = MYORDER.valueAt(row, MYORDER.fieldByName(QStringLiteral("ID")).index());
    const TablesBoard::Opened opened = openDelivery(id);
    // A delivery no longer in progress comes back done with a null billId, and the cards are read
    // again so its card goes.
    if (!ui::show(opened.outcome) || opened.billId.isNull()) {
        ui::show(openOrders());
        return;
    }
    show();
    ui::show(finish(opened.billId));
}

void DeliveryBoard::runByNumber(const ShowBill& show) {
    if (!MYORDER.isActive() || MYORDER.isEmpty()) return;
    ui::Question q;
    q.kind = QStringLiteral("myinput");
    q.text = QStringLiteral("Enter Delivery No : ");
    const ui::Answer a = ui::dialogs().ask(q);
    // A cancelled box is read as an empty entry, which gives the number 0.
    const int row = rowOfNumber(numberOf(a.accepted ? a.text : QString()));
    if (row >= 0) runOpenCard(row, show);
}

}  // namespace restaurant
