/*
 * Wraps the bills query and its lines dataset in typed accessors. Bill and BillLine each hold a
 * Dataset and read or write one named column of its current row per call, so every call works on
 * whatever row the dataset stands on. The free helpers map bill states to and from their stored
 * texts and build SQL IN lists of them. Others undo or close datasets with failures only logged,
 * and append a line filled from the day header and a LineDraft. KeepLine keeps the lines' cursor
 * on one line across work that moves it.
 */
#include "sale/bill.h"

#include <QDebug>

#include "data/dataset.h"
#include "data/p_posmodule.h"
#include "platform/dialogs.h"

namespace sale {

namespace {

// Bill and BillLine reach every column here by Latin-1 name. textOf and moneyOf instead use
// findField and allow a missing column.
Field& column(Dataset& d, const char* name) {
    return d.fieldByName(QString::fromLatin1(name));
}

QString flag(bool on) {
    return on ? kTrue : kFalse;
}

}  // namespace

// A dataset without the column gives an empty string, and moneyOf below gives an empty Money.
QString textOf(const Dataset& d, const QString& name) {
    const Field* f = d.findField(name);
    return f ? f->asString() : QString();
}

Money moneyOf(const Dataset& d, const QString& name) {
    const Field* f = d.findField(name);
    return f ? f->asMoney() : Money();
}

// Only a pending edit or insert is cancelled. Errors are logged and never thrown, so this can run
// on error paths.
void rollBack(Dataset& d) {
    try {
        if (d.isActive() && d.isEditing()) d.cancel();
    } catch (const std::exception& e) {
        qWarning() << "undoing an unfinished change of" << d.name() << "failed:" << e.what();
    }
}

void closeQuietly(Dataset& d) {
    try {
        d.close();
    } catch (const std::exception& e) {
        qWarning() << "closing" << d.name() << "failed:" << e.what();
    }
}

// The lines are rolled back before the bill header, then the failure is shown as a failed Outcome
// naming what.
void commandFailed(Tposmodule& m, const QString& what, const std::exception& e) {
    rollBack(*m.items);
    rollBack(*m.CURRFAC);
    ui::show(Outcome::failed(what, e));
}

// Remembers the current line's ID only when there is a line. A closed or empty dataset leaves id_
// null, and the destructor then does nothing.
KeepLine::KeepLine(Dataset& lines) : lines_(lines) {
    if (lines.isActive() && !lines.isEmpty()) id_ = BillLine(lines).id();
}

// Moves back only when not editing, so a pending change is never disturbed. Errors are logged,
// because a destructor must not throw.
KeepLine::~KeepLine() {
    try {
        if (!id_.isNull() && lines_.isActive() && !lines_.isEditing())
            lines_.locate(QStringLiteral("ID"), id_);
    } catch (const std::exception& e) {
        // Only the cursor is off: the cashier sees another line selected.
        qWarning() << "the current line could not be found again:" << e.what();
    }
}

// ---------------------------------------------------------------------------
// Bill states

QString stateText(BillState state) {
    switch (state) {
        case BillState::Closed:
            return billstate::kClosed;
        case BillState::Cash:
            return billstate::kCash;
        case BillState::Delivery:
            return billstate::kDelivery;
        case BillState::Table:
            return billstate::kTable;
        case BillState::Booked:
            return billstate::kBooked;
        case BillState::Mobile:
            return billstate::kMobile;
    }
    // Reached only for a value outside the enum, which reads as Closed.
    return billstate::kClosed;
}

// Closed is not looked for: any text matching none of these five reads as Closed.
BillState stateOf(const QString& text) {
    for (BillState s :
         {BillState::Cash, BillState::Delivery, BillState::Table, BillState::Booked, BillState::Mobile})
        if (text == stateText(s)) return s;
    return BillState::Closed;
}

// Each state's text is wrapped in single quotes and joined with ", ". Two states give column in
// ('x', 'y'), where x and y are their stateText.
QString stateIn(std::initializer_list<BillState> states, const QString& column) {
    QStringList texts;
    for (BillState s : states) texts << QLatin1Char('\'') + stateText(s) + QLatin1Char('\'');
    return column + QStringLiteral(" in (") + texts.join(QStringLiteral(", ")) + QLatin1Char(')');
}

// ---------------------------------------------------------------------------
// Bill

Field& Bill::f(const char* name) const {
    return column(*d_, name);
}

// Also true for a row being appended into an empty set, since editing counts.
bool Bill::exists() const {
    return d_->isActive() && (!d_->isEmpty() || d_->isEditing());
}

// Every getter and setter works on the current row, and none moves the cursor.
db::Value Bill::id() const {
    return f("ID").value();
}
QString Bill::state() const {
    return f("IACTIVE").asString();
}
void Bill::setState(const QString& s) {
    f("IACTIVE").setValue(s);
}
QString Bill::tableNo() const {
    return f("TABLENO").asString();
}
void Bill::setTableNo(const QString& no) {
    f("TABLENO").setValue(no);
}
bool Bill::printed() const {
    return f("PRN").asString() == kTrue;
}
void Bill::setPrinted(bool p) {
    f("PRN").setValue(flag(p));
}
bool Bill::paid() const {
    return f("PAID").asString() == kTrue;
}
bool Bill::receiptDue() const {
    return f("DOPRN").asString() == kTrue;
}
void Bill::setReceiptDue(bool due) {
    f("DOPRN").setValue(flag(due));
}

Money Bill::total() const {
    return f("TOTAL").asMoney();
}
Money Bill::subtotal() const {
    return f("SUBTOTAL").asMoney();
}
Money Bill::vat() const {
    return f("VAT").asMoney();
}
Money Bill::discount() const {
    return f("DISCOUNT").asMoney();
}
Money Bill::cardDiscount() const {
    return f("SDISC").asMoney();
}
void Bill::setCardDiscount(Money percent) {
    f("SDISC").setValue(percent);
}
Money Bill::pointsQty() const {
    return f("QTY").asMoney();
}
Money Bill::pointsTotal() const {
    return f("TOTALPOINT").asMoney();
}

// A null column counts as differing, so a bill whose totals were never set is always written. The
// points columns are compared only when the Totals carries them.
bool Bill::differsFrom(const Totals& t) const {
    auto differs = [&](const char* name, Money v) {
        const Field& c = f(name);
        return c.isNull() || c.asMoney() != v;
    };
    return differs("VAT", t.vat) || differs("SUBTOTAL", t.subtotal) || differs("TOTAL", t.total) ||
           (t.pointsQty && differs("QTY", *t.pointsQty)) ||
           (t.pointsTotal && differs("TOTALPOINT", *t.pointsTotal));
}

// The points columns are left untouched when the Totals has none, matching differsFrom.
void Bill::setTotals(const Totals& t) {
    f("VAT").setValue(t.vat);
    f("SUBTOTAL").setValue(t.subtotal);
    if (t.pointsQty) f("QTY").setValue(*t.pointsQty);
    if (t.pointsTotal) f("TOTALPOINT").setValue(*t.pointsTotal);
    f("TOTAL").setValue(t.total);
}

Money Bill::cashIn() const {
    return f("CASHIN").asMoney();
}
Money Bill::cashInSecond() const {
    return f("CASHINUS").asMoney();
}
Money Bill::change() const {
    return f("CASHOUT").asMoney();
}
void Bill::setTender(Money cashIn, Money change) {
    f("CASHIN").setValue(cashIn);
    f("CASHOUT").setValue(change);
}
void Bill::setCashInSecond(Money cash) {
    f("CASHINUS").setValue(cash);
}
Money Bill::secondRate() const {
    return f("CURRVALLC").asMoney();
}
Money Bill::totalInSecondCurrency() const {
    return f("us").asMoney();
}

QString Bill::account() const {
    return f("SID").asString();
}
void Bill::setAccount(const QString& sid) {
    f("SID").setValue(sid);
}
int64_t Bill::contact() const {
    return f("CONTACT").asInt();
}
// Returns the raw value, so a null contact stays visible, unlike contact().
db::Value Bill::contactValue() const {
    return f("CONTACT").value();
}
void Bill::setContact(int64_t id) {
    f("CONTACT").setValue(id);
}
QString Bill::name() const {
    return f("NAME").asString();
}
void Bill::setName(const QString& name) {
    f("NAME").setValue(name);
}
int64_t Bill::pointsMovement() const {
    return f("ISTATE").asInt();
}
void Bill::setPointsMovement(int64_t id) {
    f("ISTATE").setValue(id);
}
QString Bill::extraNote() const {
    return f("EXTRANOTE").asString();
}
void Bill::setExtraNote(const QString& note) {
    f("EXTRANOTE").setValue(note);
}

// Writes the name into both EXTRANOTE and CHEF, cut to each column's size when it has one. A
// 10-character column keeps the first 10 characters; size 0 takes the whole name.
void Bill::setSalesPerson(const QString& name) {
    for (const char* name_ : {"EXTRANOTE", "CHEF"}) {
        Field& c = f(name_);
        c.setValue(c.size() > 0 ? name.left(c.size()) : name);
    }
}

void Bill::setHolder(const db::Value& attachment) {
    f("HELDBY").setValue(attachment);
}

bool Bill::isEditing() const {
    return d_->isEditing();
}
int64_t Bill::cover() const {
    return f("COVER").asInt();
}
void Bill::setCover(int64_t guests) {
    f("COVER").setValue(guests);
}
QString Bill::chef() const {
    return f("CHEF").asString();
}
void Bill::setChef(const QString& name) {
    f("CHEF").setValue(name);
}
QString Bill::user() const {
    return f("USER_").asString();
}
void Bill::setUser(const QString& name) {
    f("USER_").setValue(name);
}
// Returned raw, so callers can tell no booking (null) from a time; clearBooking nulls it.
db::Value Bill::bookedFor() const {
    return f("LASTTIME").value();
}
void Bill::setBookedFor(const QDateTime& at) {
    f("LASTTIME").setValue(at);
}
void Bill::clearBooking() {
    f("LASTTIME").clear();
}
QTime Bill::createdAt() const {
    return f("CREATETIME").asTime();
}
void Bill::setCreatedAt(const QTime& at) {
    f("CREATETIME").setValue(at);
}
db::Value Bill::autoNo() const {
    return f("AUTONO").value();
}
db::Value Bill::hall() const {
    return f("ZALEID").value();
}
void Bill::setHall(const db::Value& hall) {
    f("ZALEID").setValue(hall);
}

// edit and cancel are guarded, so a second call does nothing; post is not guarded.
void Bill::edit() {
    if (!d_->isEditing()) d_->edit();
}
void Bill::post() {
    d_->post();
}
void Bill::cancel() {
    if (d_->isEditing()) d_->cancel();
}

// ---------------------------------------------------------------------------
// BillLine

Field& BillLine::f(const char* name) const {
    return column(*d_, name);
}

db::Value BillLine::id() const {
    return f("ID").value();
}
QString BillLine::item() const {
    return f("ITEM").asString();
}
void BillLine::setItem(const QString& code) {
    f("ITEM").setValue(code);
}
QString BillLine::description() const {
    return f("DESCR").asString();
}
void BillLine::setDescription(const QString& text) {
    f("DESCR").setValue(text);
}
QString BillLine::barcode() const {
    return f("BARCODE").asString();
}
QString BillLine::station() const {
    return f("MYPRN").asString();
}
void BillLine::setStation(const QString& station) {
    f("MYPRN").setValue(station);
}
QString BillLine::pointsClass() const {
    return f("YESNO").asString();
}
QString BillLine::sent() const {
    return f("PRN").asString();
}

void BillLine::setSent(const QString& state) {
    f("PRN").setValue(state);
}

Money BillLine::qty() const {
    return f("QTY").asMoney();
}
void BillLine::setQty(Money q) {
    f("QTY").setValue(q);
}
Money BillLine::fraction() const {
    return f("FRAC").asMoney();
}
void BillLine::setFraction(Money v) {
    f("FRAC").setValue(v);
}
Money BillLine::pack() const {
    return f("PACK").asMoney();
}
void BillLine::setPack(Money p) {
    f("PACK").setValue(p);
}
Money BillLine::price() const {
    return f("PRICE").asMoney();
}
void BillLine::setPrice(Money p) {
    f("PRICE").setValue(p);
}
Money BillLine::discount() const {
    return f("DISCOUNT").asMoney();
}
void BillLine::setDiscount(Money percent) {
    f("DISCOUNT").setValue(percent);
}
Money BillLine::vat() const {
    return f("VAT").asMoney();
}
void BillLine::setVat(Money percent) {
    f("VAT").setValue(percent);
}
Money BillLine::total() const {
    return f("TOTAL").asMoney();
}
void BillLine::setTotal(Money t) {
    f("TOTAL").setValue(t);
}
Money BillLine::vatAmount() const {
    return f("VATAMOUNT").asMoney();
}
void BillLine::setVatAmount(Money v) {
    f("VATAMOUNT").setValue(v);
}
void BillLine::setDebitLc(Money v) {
    f("DEBITLC").setValue(v);
}
Money BillLine::allQty() const {
    return f("ALLQTY").asMoney();
}
Money BillLine::debitUs() const {
    return f("DEBITUS").asMoney();
}
void BillLine::setDebitUs(Money v) {
    f("DEBITUS").setValue(v);
}
int64_t BillLine::salesman() const {
    return f("SALESMAN").asInt();
}
void BillLine::setSalesman(const db::Value& id) {
    f("SALESMAN").setValue(id);
}
void BillLine::setAccount(const QString& sid) {
    f("SID").setValue(sid);
}
void BillLine::setContact(int64_t id) {
    f("CONTACT").setValue(id);
}
QString BillLine::extraNote() const {
    return f("EXTRANOTE").asString();
}
void BillLine::setExtraNote(const QString& note) {
    f("EXTRANOTE").setValue(note);
}

// Opens the day header if it is closed, then copies only the columns the header has. A column the
// header lacks leaves the line's column as it was.
void BillLine::setFromDayHeader(Tposmodule& m) {
    Dataset& header = *m.invoice;
    if (!header.isActive()) header.open();
    for (const char* name : {"MID", "SITE", "FDATE", "SID", "CONTACT", "SALESMAN"}) {
        // The day header calls its number ID; the line keeps it in MID.
        const QString from = qstrcmp(name, "MID") == 0 ? QStringLiteral("ID") : QString::fromLatin1(name);
        if (const Field* h = header.findField(from)) f(name).setValue(h->value());
    }
}

// The category stays unset when the column is null, so appending this draft writes no category.
// externalCompany is true only for EXTYESNO 1.
LineDraft BillLine::draft() const {
    LineDraft d;
    d.item = item();
    d.description = description();
    d.station = station();
    d.costUs = f("COSTUS").asMoney();
    d.costLc = f("COSTLC").asMoney();
    d.pointsClass = pointsClass();
    d.debitUs = debitUs();
    const Field& category = f("CATREGORYID");
    if (!category.isNull()) d.category = int(category.asInt());
    d.barcode = barcode();
    d.stockQty = f("STQTY").asMoney();
    d.externalCompany = f("EXTYESNO").asInt() == 1;
    return d;
}

bool BillLine::isEditing() const {
    return d_->isEditing();
}
void BillLine::edit() {
    if (!d_->isEditing()) d_->edit();
}
void BillLine::post() {
    d_->post();
}
void BillLine::cancel() {
    if (d_->isEditing()) d_->cancel();
}

BillLine appendLine(Tposmodule& m, const LineDraft& draft) {
    Dataset& lines = *m.items;
    lines.append();
    BillLine line(lines);
    line.setFromDayHeader(m);
    // Discount, VAT and fraction first: each of them runs the line's
    // arithmetic, which must not yet see the item (loose goods would be
    // priced before their price is known).
    if (draft.discount) line.setDiscount(*draft.discount);
    line.setVat(draft.vat);
    if (draft.zeroFraction) column(lines, "FRAC").setValue(Money());
    if (draft.debitUs) line.setDebitUs(*draft.debitUs);
    // Optional draft values are written only when set; otherwise the appended row keeps its own.
    if (draft.category) column(lines, "CATREGORYID").setValue(*draft.category);
    if (draft.contact) column(lines, "CONTACT").setValue(*draft.contact);
    if (draft.account) column(lines, "SID").setValue(*draft.account);
    line.setDescription(draft.description);
    column(lines, "STQTY").setValue(draft.stockQty);
    line.setStation(draft.station);
    column(lines, "COSTUS").setValue(draft.costUs);
    column(lines, "COSTLC").setValue(draft.costLc);
    column(lines, "YESNO").setValue(draft.pointsClass);
    column(lines, "BARCODE").setValue(draft.barcode);
    // EXTYESNO is written only for an external company; otherwise it stays as appended.
    if (draft.externalCompany) column(lines, "EXTYESNO").setValue(1);
    line.setItem(draft.item);
    // Every new line gets a pack of 1, set after the item.
    line.setPack(Money::fromInt(1));
    return line;
}

}  // namespace sale
