/*
 * Keeps two cursors, From and To, over one list of open, unprinted table bills and moves item
 * lines between the bills they stand on. Every read refreshes bills_ from CURRFAC and keeps each
 * cursor on its former bill by id. A move first claims both bills for this till through the shared
 * TableSession and records them in claimed_; releaseAll and the destructor give them back. Bills
 * opened or emptied here are kept in touched_, so dropEmptyBills removes only those, and
 * recomputeTotals sums both sides' stored totals again.
 */
#include "restaurant/movelines.h"

#include "data/dataset.h"
#include "data/db/connection.h"
#include "data/p_posmodule.h"
#include "platform/dialogs.h"
#include "restaurant/tables.h"
#include "sale/bill.h"

using db::Value;

namespace restaurant {

namespace {

const QString kNotRead = QStringLiteral("The tables could not be read.");
const QString kNotSummed = QStringLiteral("The totals could not be saved.");
const QString kNotOpened = QStringLiteral("The table could not be opened.");
const QString kSameTable = QStringLiteral("Choose two different tables.");

}  // namespace

LineMover::LineMover(Tposmodule& module, Value hall) : m(module), hall_(std::move(hall)), session_(module) {}

LineMover::~LineMover() {
    releaseAll();
}

void LineMover::releaseAll() {
    // claimed_ holds integers, so each id is rebuilt as a 64-bit Value before it is released.
    for (qint64 id : std::as_const(claimed_)) session_.release(Value(int64_t(id)));
    claimed_.clear();
}

Outcome LineMover::reload() {
    // Each side stays on its bill while that is still open.
    const Value was[2] = {bill(From).id, bill(To).id};
    return attempt(kNotRead, [&] {
        bills_.clear();
        const db::Result r = m.pos().query(QStringLiteral("select ID, TABLENO from CURRFAC where ") +
                                           sale::openUnprintedTable() + QStringLiteral(" order by ID"));
        for (const db::Row& row : r.rows) bills_.append({row[0], row[1].toString()});
        for (int side : {From, To}) {
            // Each side falls back to the first bill, or to -1 on an empty list, and moves to its
            // former bill when that is still listed. For example, with From on id 7 and bills 3, 7
            // and 9 read again, current_[From] becomes 1.
            current_[side] = bills_.isEmpty() ? -1 : 0;
            for (int i = 0; i < bills_.size(); ++i)
                if (!was[side].isNull() && bills_.at(i).id.toInt() == was[side].toInt()) current_[side] = i;
        }
    });
}

Outcome LineMover::open() {
    const Outcome o = reload();
    // open then resets both sides: with bills 3 and 7, From stands on 3 and To on 7; with a single
    // bill, both stand on it.
    current_[From] = bills_.isEmpty() ? -1 : 0;
    current_[To] = bills_.size() > 1 ? 1 : current_[From];
    return o;
}

MergeBill LineMover::bill(Side side) const {
    return current_[side] < 0 ? MergeBill{} : bills_.at(current_[side]);
}

QList<MergeLine> LineMover::lines(Side side) const {
    QList<MergeLine> out;
    const MergeBill b = bill(side);
    // A side with no bill gives no lines and runs no query.
    if (b.id.isNull()) return out;
    const Outcome o = attempt(kNotRead, [&] {
        const db::Result r = m.pos().query(
            QStringLiteral("select ID, DESCR, QTY, TOTAL, PRN from ITEMS where CURRFAC = ? order by ID"),
            {b.id});
        for (const db::Row& row : r.rows)
            out.append({row[0], row[1].toString(), row[2].toMoney(), row[3].toMoney(), row[4].toString()});
    });
    // A read error is shown at once and an empty list is returned, so callers simply see no lines.
    if (!o) ui::show(o);
    return out;
}

void LineMover::first(Side side) {
    if (!bills_.isEmpty()) current_[side] = 0;
}
void LineMover::prior(Side side) {
    // The navigators keep the cursor in range; prior and next do nothing at either end of the list
    // or when the side has no bill.
    if (current_[side] > 0) --current_[side];
}
void LineMover::next(Side side) {
    if (current_[side] >= 0 && current_[side] + 1 < bills_.size()) ++current_[side];
}
void LineMover::last(Side side) {
    if (!bills_.isEmpty()) current_[side] = int(bills_.size()) - 1;
}

bool LineMover::locate(Side side, const QString& tableNo) {
    // The first bill with that table number wins; when none matches, the cursor stays where it
    // was.
    for (int i = 0; i < bills_.size(); ++i)
        if (bills_.at(i).tableNo == tableNo) {
            current_[side] = i;
            return true;
        }
    return false;
}

Outcome LineMover::openNewTable(const QString& tableNo) {
    // Refused when the table has a bill already (a printed one too) or
    // another till opens it at the same moment.
    const sale::TableSession::Opened opened = session_.newTable(tableNo, hall_);
    // The session's bill is closed whatever the result, so only the claim is kept.
    session_.closeBill();
    if (!opened.outcome) return opened.outcome;
    // The new bill stays claimed and is counted as touched, so it is dropped at the end if no line
    // reaches it.
    claimed_.insert(opened.billId.toInt());
    touched_.append(opened.billId);
    Outcome o = reload();
    // reload may leave To on another bill, so locate moves the right side onto the new table; if
    // the table cannot be found, the outcome is failed.
    if (o && !locate(To, tableNo))
        o = Outcome::failed(kNotOpened, QStringLiteral("the new table is not open"));
    return o;
}

Outcome LineMover::chooseTable(Side side) {
    const Outcome o = reload();
    if (!o) return o;
    const std::optional<QString> tableNo = TablesBoard::askTableNo(true);
    // A cancelled keypad changes nothing and counts as done.
    if (!tableNo) return Outcome::done();
    if (locate(side, *tableNo)) return Outcome::done();
    // An unknown number on the left side just puts it on the first bill; only the right side
    // offers a new table.
    if (side == From) {
        first(From);
        return Outcome::done();
    }
    // A number that has a bill (printed, booked or an order from a mobile
    // device, none of which this window lists) is no new table: said at
    // once rather than after offering one.
    Value taken;
    const Outcome read = attempt(kNotRead, [&] { taken = session_.findTable(*tableNo, hall_); });
    if (!read) return read;
    if (!taken.isNull()) return Outcome::refused(sale::kTableHasBill.arg(*tableNo));
    if (!ui::dialogs().confirm(ui::Icon::Warning, ui::Buttons::OkCancel, kNewTableQuestion))
        return Outcome::done();
    return openNewTable(*tableNo);
}

Outcome LineMover::moveLine(Side source, int row) {
    const QList<MergeLine> have = lines(source);
    // A row outside the list is ignored rather than refused.
    if (row < 0 || row >= have.size()) return Outcome::done();
    return move(source, have.at(row).id);
}

Outcome LineMover::moveAll(Side source) {
    if (lines(source).isEmpty()) return Outcome::done();
    // A null line id stands for every line of the bill.
    return move(source, Value());
}

Outcome LineMover::move(Side source, const Value& lineId) {
    const MergeBill from = bill(source);
    const MergeBill to = bill(source == From ? To : From);
    // There is nothing to move when either side has no bill.
    if (from.id.isNull() || to.id.isNull()) return Outcome::done();
    if (from.id.toInt() == to.id.toInt()) return Outcome::refused(kSameTable);
    // Each bill is claimed only once. A refusal stops the move before any line changes bill, while
    // a bill already claimed in this loop stays claimed until it is released.
    for (const Value& id : {from.id, to.id}) {
        if (claimed_.contains(id.toInt())) continue;
        const Outcome claimed = session_.claim(id);
        if (!claimed) return claimed;
        claimed_.insert(id.toInt());
    }
    const Outcome o = session_.moveLines(from.id, to.id, lineId);
    // A table that gave lines away is removed at the end when left empty.
    if (o && !touched_.contains(from.id)) touched_.append(from.id);
    return o;
}

Outcome LineMover::dropEmptyBills() {
    return session_.dropIfEmpty(touched_);
}

Outcome LineMover::recomputeTotals() {
    const bool included = sale::vatIncluded(m);
    Outcome result;
    for (const Side side : {From, To}) {
        const Value id = bill(side).id;
        if (id.isNull()) continue;
        // A side not yet claimed is claimed first; a failed claim becomes the result, and the
        // other side is still summed.
        if (!claimed_.contains(id.toInt())) {
            const Outcome claimed = session_.claim(id);
            if (!claimed) {
                result = claimed;
                continue;
            }
            claimed_.insert(id.toInt());
        }
        const Outcome o = attempt(kNotSummed, [&] {
            // Each bill is summed in its own transaction, using the VAT-included setting read once
            // for both sides.
            db::inTransaction(m.pos(), [&] { sale::sumStoredBill(m.pos(), id, included); });
        });
        if (!o) result = o;
    }
    // The last failure wins; the result is done when both sides were summed or had no bill.
    return result;
}

}  // namespace restaurant
