/*
 * Backs the driver check window. Query1 lists one driver's deliveries, either those still in
 * delivery state or all the others, and each command acts on one of its rows and then reads it
 * again. Deliveries are given to the driver by number, taken back by emptying CHEF, or closed
 * through sale::closeDelivery. Closing needs the user's right to close tables and a confirmation.
 * When a command fails, its own failure is returned in place of the reread's outcome.
 */
#include "restaurant/deliverycheck.h"

#include "data/p_posmodule.h"
#include "data/users.h"
#include "platform/dialogs.h"
#include "sale/bill.h"
#include "sale/deliverybills.h"
#include "ui/p_mychef.h"

using db::Value;

namespace restaurant {

namespace {

const QString kNotRead = QStringLiteral("The driver's deliveries could not be read.");
const QString kNotAssigned = QStringLiteral("The delivery could not be given to the driver.");
const QString kNotUnchecked = QStringLiteral("The delivery could not be taken from the driver.");
const QString kNotClosed = QStringLiteral("The delivery could not be closed.");
const QString kNotInDelivery = QStringLiteral("This delivery is already closed, or open on another till.");
const QString kNoDriver = QStringLiteral("Choose a driver first.");
const QString kNoSuchDelivery = QStringLiteral("No delivery in progress has the number %1.");

// open puts one of these into the query's third line (index 2): the same state test, or its
// negation for the paid view.
const QString kUnpaid = QStringLiteral(" AND ") + sale::stateIn({sale::BillState::Delivery});
const QString kPaid = QStringLiteral(" AND not ") + sale::stateIn({sale::BillState::Delivery});

}  // namespace

DeliveryCheck::DeliveryCheck(Tposmodule& module) : m(module), Query1(QStringLiteral("Query1")) {
    Query1.setConnection(&m.pos());
    Query1.setSql({QStringLiteral("select * from currfac"), QStringLiteral("where chef=:mychef "),
                   QStringLiteral("AND   ") + sale::stateIn({sale::BillState::Delivery}),
                   QStringLiteral("order by autono")});
    Query1.setReadOnly(true);
    Query1.setFieldDisplayFormat(QStringLiteral("TOTAL"), QStringLiteral("#,0.00;-#,0.00"));
}

Outcome DeliveryCheck::open() {
    return attempt(kNotRead, [&] {
        Query1.close();
        // driver and paid_ must be set before open, since the mychef parameter is bound to driver
        // each time.
        Query1.setSqlLine(2, paid_ ? kPaid : kUnpaid);
        Query1.setParam(QStringLiteral("mychef"), driver);
        Query1.open();
        Query1.fieldByName(QStringLiteral("AUTONO")).setDisplayLabel(QStringLiteral("No"));
        Query1.fieldByName(QStringLiteral("NAME")).setDisplayLabel(QStringLiteral("Name"));
        Query1.fieldByName(QStringLiteral("TOTAL")).setDisplayLabel(QStringLiteral("Net"));
        Query1.fieldByName(QStringLiteral("CREATETIME")).setDisplayLabel(QStringLiteral("Time"));
        Query1.fieldByName(QStringLiteral("DISCOUNT")).setDisplayLabel(QStringLiteral("Discount"));
    });
}

void DeliveryCheck::close() {
    sale::closeQuietly(Query1);
}

Outcome DeliveryCheck::showPaid(bool paid) {
    paid_ = paid;
    return open();
}

Value DeliveryCheck::idAt(int row) {
    // A row outside the fetched range, or a closed query, gives a null id, which the callers take
    // as nothing to do.
    if (!Query1.isActive() || row < 0 || row >= Query1.recordCount()) return Value();
    return Query1.valueAt(row, Query1.fieldByName(QStringLiteral("ID")).index());
}

Outcome DeliveryCheck::assign(const QString& entry) {
    bool number = false;
    const int64_t autoNo = entry.trimmed().toLongLong(&number);
    // An entry that is not a whole number is ignored. Only a number with no driver chosen is
    // refused.
    if (!number) return Outcome::done();
    if (driver.trimmed().isEmpty()) return Outcome::refused(kNoDriver);
    bool given = false;
    Outcome o = attempt(kNotAssigned, [&] { given = sale::giveDeliveryToDriver(m.pos(), autoNo, driver); });
    // The list is read again even when giving failed. The order of reports is: the giving's
    // failure, then an unknown number, then a failed reread.
    const Outcome read = open();
    if (!o) return o;
    if (!given) return Outcome::refused(kNoSuchDelivery.arg(autoNo));
    if (!read) return read;
    // The new delivery's row is made current when found. Not finding it is no error.
    return attempt(kNotRead, [&] { (void)Query1.locate(QStringLiteral("AUTONO"), Value(autoNo)); });
}

std::optional<QString> pickDriver() {
    ui::Question q;
    q.kind = QStringLiteral("mychef");
    const ui::Answer a = ui::dialogs().ask(q);
    // A cancelled or blank choice leaves SelectedChefName as it was.
    if (!a.accepted || a.text.trimmed().isEmpty()) return std::nullopt;
    SelectedChefName = a.text;
    return a.text;
}

Outcome DeliveryCheck::uncheck(int row) {
    const Value id = idAt(row);
    if (id.isNull()) return Outcome::done();
    Outcome o = attempt(kNotUnchecked, [&] {
        // An empty CHEF moves the bill off this driver's list. The ID is bound as a parameter.
        m.pos().exec(QStringLiteral("update CURRFAC set CHEF = '' where ID = ?"), {id});
    });
    const Outcome read = open();
    // A failed update wins. Otherwise the reread's outcome is returned.
    return o ? read : o;
}

bool DeliveryCheck::mayClose() const {
    // No logged-in user means no right to close.
    return m.touser && users::mayCloseTables(*m.touser);
}

Outcome DeliveryCheck::closeBill(const Value& id) {
    bool closed = false;
    Outcome o = attempt(kNotClosed, [&] { closed = sale::closeDelivery(m.pos(), id); });
    if (!o) return o;
    // A false result from closeDelivery is a refusal, not an error.
    return closed ? Outcome::done() : Outcome::refused(kNotInDelivery);
}

Outcome DeliveryCheck::closeInvoice(int row) {
    const Value id = idAt(row);
    if (id.isNull()) return Outcome::done();
    const Outcome o = closeBill(id);
    const Outcome read = open();
    return o ? read : o;
}

Outcome DeliveryCheck::closeAll(int* closed) {
    if (closed) *closed = 0;
    QList<Value> ids;
    // The ids are gathered before any bill is closed, and the query is read again only once, after
    // the loop.
    for (int row = 0; Query1.isActive() && row < Query1.recordCount(); ++row) ids << idAt(row);
    Outcome first = Outcome::done();
    for (const Value& id : ids) {
        const Outcome o = closeBill(id);
        if (o && closed) ++*closed;
        // Every bill is tried, and the first failure is kept. With five rows where the second and
        // fourth fail, closed ends at 3 and the second's outcome is returned.
        if (!o && first) first = o;
    }
    const Outcome read = open();
    return first ? read : first;
}

void DeliveryCheck::runCloseSelected(int row) {
    // Without a row or the right to close, the command ends before any question is asked.
    if (idAt(row).isNull() || !mayClose()) return;
    ui::Question q;
    q.kind = QStringLiteral("confirm");
    q.icon = ui::Icon::Warning;
    q.text = QStringLiteral("Are You Sure To Close The Active Invoice???");
    q.choices = {QStringLiteral("OK"), QStringLiteral("Cancel")};
    if (!ui::dialogs().ask(q).accepted) return;
    ui::show(closeInvoice(row));
}

void DeliveryCheck::runCloseAll() {
    if (!Query1.isActive() || Query1.isEmpty() || !mayClose()) return;
    ui::Question q;
    q.kind = QStringLiteral("confirm");
    q.icon = ui::Icon::Warning;
    q.text = QStringLiteral("Are You Sure To Close All Invoice???");
    q.choices = {QStringLiteral("OK"), QStringLiteral("Cancel")};
    if (!ui::dialogs().ask(q).accepted) return;
    ui::show(closeAll());
}

}  // namespace restaurant
