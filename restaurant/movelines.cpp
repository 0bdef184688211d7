#include "restaurant/movelines.h"

#include <QTime>
#include <stdexcept>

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
const QString kNotMoved = QStringLiteral("The lines could not be moved.");
const QString kNotSummed = QStringLiteral("The totals could not be saved.");
const QString kNotOpened = QStringLiteral("The table could not be opened.");
const QString kSameTable = QStringLiteral("Choose two different tables.");
const QString kTableGone =
    QStringLiteral("This table was printed, closed or taken by another till meanwhile; nothing was moved.");
const QString kLineGone = QStringLiteral("This line is no longer on the table; nothing was moved.");

// The open, unprinted tables; the same test guards every write.
const QString kOpenTable = QStringLiteral("IACTIVE = 'True' and coalesce(PRN, 'False') <> 'True'");

// A rule that stops a move inside its transaction.
class Refusal : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

bool vatIncluded(Tposmodule& m) {
    return m.setting(QStringLiteral("VATTYPE")) == QLatin1String("TTC");
}

// Runs `fn` in one transaction on the POS database; a refusal or an error
// rolls everything back.
Outcome inOneTransaction(Tposmodule& m, const QString& what, const std::function<void()>& fn) {
    try {
        db::inTransaction(m.pos(), fn);
        return Outcome::done();
    } catch (const Refusal& r) {
        return Outcome::refused(QString::fromUtf8(r.what()));
    } catch (const std::exception& e) {
        qWarning("%s: %s", qPrintable(what), e.what());
        return Outcome::failed(what, e);
    }
}

}  // namespace

void sumBillFromLines(db::Connection& c, const Value& billId, bool vatIncluded) {
    const db::Result sums = c.query(
        QStringLiteral(
            "select coalesce(sum(TOTAL), 0), coalesce(sum(VATAMOUNT), 0) from ITEMS where CURRFAC = ?"),
        {billId});
    const Money total = sums.rows.at(0).at(0).toMoney();
    const Money vat = sums.rows.at(0).at(1).toMoney();
    const Money discount =
        c.scalar(QStringLiteral("select DISCOUNT from CURRFAC where ID = ?"), {billId}).toMoney();
    const Money subtotal = vatIncluded ? total - vat : total;
    const int64_t changed =
        c.exec(QStringLiteral("update CURRFAC set VAT = ?, SUBTOTAL = ?, TOTAL = ? where ID = ? and ") +
                   kOpenTable + QStringLiteral(" and HELDBY = CURRENT_CONNECTION"),
               {vat, subtotal, subtotal + vat - discount, billId});
    if (changed != 1) throw Refusal(kTableGone.toStdString());
}

Outcome dropEmptyBills(Tposmodule& m) {
    return attempt(QStringLiteral("The empty tables could not be removed."), [&] {
        m.pos().exec(QStringLiteral(
            "delete from CURRFAC c where not exists (select 1 from ITEMS i where i.CURRFAC = c.ID) and "
            "(c.HELDBY is null or c.HELDBY = CURRENT_CONNECTION or not exists (select 1 from "
            "MON$ATTACHMENTS a where a.MON$ATTACHMENT_ID = c.HELDBY))"));
    });
}

LineMover::LineMover(Tposmodule& module, Value hall)
    : m(module), hall_(std::move(hall)), session_(module, sale::BillKind::Table) {}

LineMover::~LineMover() {
    releaseAll();
}

void LineMover::releaseAll() {
    for (qint64 id : std::as_const(claimed_)) session_.release(Value(int64_t(id)));
    claimed_.clear();
}

Outcome LineMover::reload() {
    // Each side stays on its bill while that is still open.
    const Value was[2] = {bill(From).id, bill(To).id};
    return attempt(kNotRead, [&] {
        bills_.clear();
        const db::Result r = m.pos().query(QStringLiteral("select ID, TABLENO from CURRFAC where ") +
                                           kOpenTable + QStringLiteral(" order by ID"));
        for (const db::Row& row : r.rows) bills_.append({row[0], row[1].toString()});
        for (int side : {From, To}) {
            current_[side] = bills_.isEmpty() ? -1 : 0;
            for (int i = 0; i < bills_.size(); ++i)
                if (!was[side].isNull() && bills_.at(i).id.toInt() == was[side].toInt()) current_[side] = i;
        }
    });
}

Outcome LineMover::open() {
    const Outcome o = reload();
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
    if (b.id.isNull()) return out;
    const Outcome o = attempt(kNotRead, [&] {
        const db::Result r = m.pos().query(
            QStringLiteral("select ID, DESCR, QTY, TOTAL, PRN from ITEMS where CURRFAC = ? order by ID"),
            {b.id});
        for (const db::Row& row : r.rows)
            out.append({row[0], row[1].toString(), row[2].toMoney(), row[3].toMoney(), row[4].toString()});
    });
    if (!o) ui::show(o);
    return out;
}

void LineMover::first(Side side) {
    if (!bills_.isEmpty()) current_[side] = 0;
}
void LineMover::prior(Side side) {
    if (current_[side] > 0) --current_[side];
}
void LineMover::next(Side side) {
    if (current_[side] >= 0 && current_[side] + 1 < bills_.size()) ++current_[side];
}
void LineMover::last(Side side) {
    if (!bills_.isEmpty()) current_[side] = int(bills_.size()) - 1;
}

bool LineMover::locate(Side side, const QString& tableNo) {
    for (int i = 0; i < bills_.size(); ++i)
        if (bills_.at(i).tableNo == tableNo) {
            current_[side] = i;
            return true;
        }
    return false;
}

Outcome LineMover::openNewTable(const QString& tableNo) {
    Value id;
    Outcome o = attempt(kNotOpened, [&] {
        // The bills query's new-bill defaults number it; it is this till's
        // from its first row on.
        Dataset& bills = *m.CURRFAC;
        sale::showEveryBill(m);
        bills.open();
        sale::Bill bill(bills);
        try {
            bills.append();
            bills[QStringLiteral("COVER")].setValue(1);
            bills[QStringLiteral("CREATETIME")].setValue(QTime::currentTime());
            bills[QStringLiteral("ZALEID")].setValue(hall_);
            bill.setTableNo(tableNo);
            bill.setState(tablestate::kOpen);
            bill.setHolder(m.pos().scalar(QStringLiteral("select CURRENT_CONNECTION from RDB$DATABASE")));
            bill.post();
            id = bill.id();
        } catch (...) {
            sale::rollBack(bills);
            sale::closeQuietly(bills);
            throw;
        }
        sale::closeQuietly(bills);
    });
    if (!o) return o;
    claimed_.insert(id.toInt());
    o = reload();
    if (o && !locate(To, tableNo))
        o = Outcome::failed(kNotOpened, QStringLiteral("the new table is not open"));
    return o;
}

Outcome LineMover::chooseTable(Side side) {
    const Outcome o = reload();
    if (!o) return o;
    const std::optional<QString> tableNo = TablesBoard::askTableNo(true);
    if (!tableNo) return Outcome::done();
    if (locate(side, *tableNo)) return Outcome::done();
    if (side == From) {
        first(From);
        return Outcome::done();
    }
    if (!ui::dialogs().confirm(kNewTableQuestion)) return Outcome::done();
    return openNewTable(*tableNo);
}

Outcome LineMover::moveLine(Side source, int row) {
    const QList<MergeLine> have = lines(source);
    if (row < 0 || row >= have.size()) return Outcome::done();
    return move(source, have.at(row).id);
}

Outcome LineMover::moveAll(Side source) {
    if (lines(source).isEmpty()) return Outcome::done();
    return move(source, Value());
}

Outcome LineMover::move(Side source, const Value& lineId) {
    const MergeBill from = bill(source);
    const MergeBill to = bill(source == From ? To : From);
    if (from.id.isNull() || to.id.isNull()) return Outcome::done();
    if (from.id.toInt() == to.id.toInt()) return Outcome::refused(kSameTable);
    for (const Value& id : {from.id, to.id}) {
        if (claimed_.contains(id.toInt())) continue;
        const Outcome claimed = session_.claim(id);
        if (!claimed) return claimed;
        claimed_.insert(id.toInt());
    }
    const bool included = vatIncluded(m);
    return inOneTransaction(m, kNotMoved, [&] {
        db::Connection& c = m.pos();
        // The line takes the account and customer of its new bill; price,
        // discount, VAT and its kitchen state go with it unchanged.
        QString sql = QStringLiteral(
            "update ITEMS set CONTACT = (select CONTACT from CURRFAC where ID = ?), "
            "SID = (select SID from CURRFAC where ID = ?), CURRFAC = ? where CURRFAC = ?");
        QList<Value> params{to.id, to.id, to.id, from.id};
        if (!lineId.isNull()) {
            sql += QStringLiteral(" and ID = ?");
            params << lineId;
        }
        if (c.exec(sql, params) == 0) throw Refusal(kLineGone.toStdString());
        sumBillFromLines(c, from.id, included);
        sumBillFromLines(c, to.id, included);
    });
}

Outcome LineMover::recomputeTotals() {
    const bool included = vatIncluded(m);
    Outcome result;
    for (const Side side : {From, To}) {
        const Value id = bill(side).id;
        if (id.isNull()) continue;
        if (!claimed_.contains(id.toInt())) {
            const Outcome claimed = session_.claim(id);
            if (!claimed) {
                result = claimed;
                continue;
            }
            claimed_.insert(id.toInt());
        }
        const Outcome o = inOneTransaction(m, kNotSummed, [&] { sumBillFromLines(m.pos(), id, included); });
        if (!o) result = o;
    }
    return result;
}

}  // namespace restaurant
