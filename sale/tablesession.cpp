#include "sale/tablesession.h"

#include <QDebug>
#include <stdexcept>

#include "data/dataset.h"
#include "data/db/connection.h"
#include "data/p_posmodule.h"

using db::Value;

namespace sale {

namespace {

const QString kNotRead = QStringLiteral("The tables could not be read.");
const QString kNotOpened = QStringLiteral("The table could not be opened.");
const QString kNotBooked = QStringLiteral("The table could not be booked.");
const QString kNotMoved = QStringLiteral("The lines could not be moved.");
const QString kNotSaved = QStringLiteral("Error To Save!!!");
const QString kTableBusy =
    QStringLiteral("Table %1 is open on another till; the order waits until that till leaves it.");
const QString kTableGone =
    QStringLiteral("This table was printed, closed or taken by another till meanwhile; nothing was moved.");
const QString kLineGone = QStringLiteral("This line is no longer on the table; nothing was moved.");

// The bills query's replaceable line: one bill, or every bill.
const QString kOneBill = QStringLiteral(" where ID = :TABLEBILL");
const QString kEveryBill = QStringLiteral(" ");
const QString kBillParam = QStringLiteral("TABLEBILL");

// A rule that stops a change inside its transaction.
class Refusal : public std::runtime_error {
public:
    explicit Refusal(const QString& text) : std::runtime_error(text.toStdString()) {}
};

// A bill no longer there to be opened: nothing is done.
class Gone : public std::runtime_error {
public:
    Gone() : std::runtime_error("gone") {}
};

}  // namespace

QString openUnprintedTable() {
    return stateIn({BillState::Table}) + QStringLiteral(" and coalesce(PRN, '") + kFalse +
           QStringLiteral("') <> '") + kTrue + QLatin1Char('\'');
}

namespace {

// Takes a bill for this till, as BillSession::claim, inside the caller's
// transaction: an error goes up with it.
const QString kClaim = QStringLiteral(
    "update CURRFAC set HELDBY = CURRENT_CONNECTION where ID = ? and (HELDBY is null or "
    "HELDBY = CURRENT_CONNECTION or not exists (select 1 from MON$ATTACHMENTS a "
    "where a.MON$ATTACHMENT_ID = CURRFAC.HELDBY))");

bool claimHere(db::Connection& c, const Value& id) {
    return c.exec(kClaim, {id}) == 1;
}

// Holds the hall's row until the transaction ends: two tills that start a
// table in one hall at the same moment do it one after the other. A bill
// without a hall (a till with no halls) has no row to hold: the bill
// counter's one row stands in for it, which the new bill takes its number
// from in the same transaction anyway.
void lockHall(db::Connection& c, const Value& hall) {
    if (hall.isNull())
        c.exec(QStringLiteral("update NEXTC set NEXT_ = NEXT_"));
    else
        c.exec(QStringLiteral("update MYZALE set ID = ID where ID = ?"), {hall});
}

// The lines of bill `from` given to bill `to`: they take its account and
// customer; price, discount, VAT and kitchen state go with them. Empty
// lines (a booking's) are dropped. Gives the lines moved.
int64_t giveLines(db::Connection& c, const Value& from, const Value& to, const Value& lineId = {}) {
    QString sql = QStringLiteral(
        "update ITEMS set CONTACT = (select CONTACT from CURRFAC where ID = ?), "
        "SID = (select SID from CURRFAC where ID = ?), CURRFAC = ? where CURRFAC = ?");
    QList<Value> params{to, to, to, from};
    if (!lineId.isNull()) {
        sql += QStringLiteral(" and ID = ?");
        params << lineId;
    }
    return c.exec(sql, params);
}

// Appends a bill of `state` for table `tableNo` in `hall` to the bills
// dataset, which then shows that bill alone; the caller fills the rest and
// posts. Gives the new bill's ID.
Value appendTableBill(Dataset& bills, const QString& tableNo, const Value& hall, BillState state) {
    bills.close();
    bills.setSqlLine(1, kOneBill);
    bills.setParam(kBillParam, Value());
    bills.open();
    bills.append();
    Bill b(bills);
    const Value id = b.id();
    bills.setParam(kBillParam, id);
    b.setTableNo(tableNo);
    b.setState(state);
    b.setHall(hall);
    return id;
}

}  // namespace

bool vatIncluded(Tposmodule& m) {
    return m.setting(QStringLiteral("VATTYPE")) == QLatin1String("TTC");
}

bool sumStoredBill(db::Connection& c, const Value& billId, bool vatIncluded, const QString& guard) {
    const db::Result sums = c.query(
        QStringLiteral(
            "select coalesce(sum(TOTAL), 0), coalesce(sum(VATAMOUNT), 0) from ITEMS where CURRFAC = ?"),
        {billId});
    LineSums s;
    s.total = sums.rows.at(0).at(0).toMoney();
    s.vat = sums.rows.at(0).at(1).toMoney();
    const Money discount =
        c.scalar(QStringLiteral("select DISCOUNT from CURRFAC where ID = ?"), {billId}).toMoney();
    const BillTotals t = billTotals(s, vatIncluded, discount);
    QString sql = QStringLiteral("update CURRFAC set VAT = ?, SUBTOTAL = ?, TOTAL = ? where ID = ?");
    if (!guard.isEmpty()) sql += QStringLiteral(" and ") + guard;
    return c.exec(sql, {t.vat, t.subtotal, t.total, billId}) == 1;
}

TableSession::TableSession(Tposmodule& module) : BillSession(module, BillKind::Table) {}

Outcome TableSession::inTableTransaction(const QString& what, const std::function<void()>& fn) {
    db::TransactionOptions options;
    options.lockTimeoutSeconds = lockWaitSeconds;
    for (int attempt = 0;; ++attempt) {
        try {
            db::inTransaction(m.pos(), options, fn);
            return Outcome::done();
        } catch (const Refusal& r) {
            return Outcome::refused(QString::fromStdString(r.what()));
        } catch (const db::Error& e) {
            // The other till finished while this one waited: once more, now
            // that its change can be seen.
            if (e.isLockConflict() && attempt < 2) continue;
            if (e.isLockConflict()) return Outcome::refused(db::lockConflictMessage());
            qWarning("%s: %s", qPrintable(what), e.what());
            return Outcome::failed(what, e);
        }
    }
}

Value TableSession::findTable(const QString& tableNo, const Value& hall) {
    return m.pos().scalar(QStringLiteral("select first 1 ID from CURRFAC where TABLENO = ? and ZALEID is not "
                                         "distinct from ? and ") +
                              stateIn({BillState::Table, BillState::Booked, BillState::Mobile}) +
                              QStringLiteral(" order by case when ") + stateIn({BillState::Table}) +
                              QStringLiteral(" then 0 else 1 end, ID"),
                          {tableNo, hall});
}

Outcome TableSession::standOn(const Value& billId, bool cached) {
    return attempt(kNotOpened, [&] {
        Dataset& bills = *m.CURRFAC;
        bills.close();
        bills.setFiltered(false);
        bills.setFilter(QString());
        bills.setSqlLine(1, kOneBill);
        bills.setParam(kBillParam, billId);
        bills.open();
        if (bills.isEmpty()) throw DatasetError(QStringLiteral("The table's bill is gone."));
        Dataset& lines = *m.items;
        lines.close();
        lines.setCachedUpdates(false);
        lines.open();
        lines.setCachedUpdates(cached);
    });
}

void TableSession::closeBill() {
    Dataset& lines = *m.items;
    try {
        if (lines.cachedUpdates()) lines.cancelUpdates();
        lines.setCachedUpdates(false);
    } catch (const std::exception& e) {
        qWarning() << "dropping the bill's unsaved lines:" << e.what();
    }
    closeQuietly(lines);
    closeQuietly(*m.CURRFAC);
    m.CURRFAC->setSqlLine(1, kEveryBill);
}

TableSession::Opened TableSession::newTable(const QString& tableNo, const Value& hall) {
    Opened r;
    r.appended = true;
    Value id;
    Dataset& bills = *m.CURRFAC;
    r.outcome = inTableTransaction(kNotOpened, [&] {
        db::Connection& c = m.pos();
        lockHall(c, hall);
        if (!findTable(tableNo, hall).isNull()) throw Refusal(kTableHasBill.arg(tableNo));
        const Value till = c.scalar(QStringLiteral("select CURRENT_CONNECTION from RDB$DATABASE"));
        try {
            id = appendTableBill(bills, tableNo, hall, BillState::Table);
            Bill b(bills);
            b.setCover(1);
            b.setCreatedAt(now().time());
            b.setHolder(till);
            b.post();
        } catch (...) {
            rollBack(bills);
            throw;
        }
    });
    if (r.outcome) r.outcome = standOn(id);
    if (r.outcome) {
        r.billId = id;
    } else {
        closeBill();
        release(id);
    }
    return r;
}

TableSession::TakenOver TableSession::takeOver(const Value& orderId, bool clearBooking) {
    TakenOver r;
    try {
        r.outcome = inTableTransaction(kNotOpened, [&] {
            db::Connection& c = m.pos();
            r.billId = Value();
            r.merged = false;
            const db::Result row = c.query(
                QStringLiteral("select IACTIVE, TABLENO, ZALEID from CURRFAC where ID = ?"), {orderId});
            if (row.rows.empty()) throw Gone();
            const BillState state = stateOf(row.rows[0][0].toString());
            const QString tableNo = row.rows[0][1].toString();
            const Value hall = row.rows[0][2];
            if (state != BillState::Table && state != BillState::Booked && state != BillState::Mobile)
                throw Gone();
            if (!claimHere(c, orderId)) throw Refusal(QStringLiteral("This bill is open on another till."));
            if (state != BillState::Table) {
                lockHall(c, hall);
                const Value open = c.scalar(
                    QStringLiteral("select first 1 ID from CURRFAC where ") + stateIn({BillState::Table}) +
                        QStringLiteral(" and TABLENO = ? and ZALEID is not distinct from ? "
                                       "and ID <> ? order by ID"),
                    {tableNo, hall, orderId});
                if (!open.isNull()) {
                    // The table is open already: the order's lines go to its bill.
                    if (!claimHere(c, open)) throw Refusal(kTableBusy.arg(tableNo));
                    c.exec(
                        QStringLiteral("delete from ITEMS where CURRFAC = ? and coalesce(ITEM, '') = '' and "
                                       "coalesce(DESCR, '') = '' and coalesce(TOTAL, 0) = 0"),
                        {orderId});
                    if (giveLines(c, orderId, open) > 0)
                        // The guests' printed bill no longer shows everything.
                        c.exec(QStringLiteral("update CURRFAC set PRN = ? where ID = ?"), {kFalse, open});
                    sumStoredBill(c, open, vatIncluded(m));
                    c.exec(QStringLiteral("delete from CURRFAC where ID = ?"), {orderId});
                    r.billId = open;
                    r.merged = true;
                    return;
                }
            }
            QString sql = QStringLiteral("update CURRFAC set IACTIVE = ?");
            // A booking or an order becomes a table with at least one guest,
            // as a new table has.
            if (state != BillState::Table)
                sql += QStringLiteral(", COVER = case when coalesce(COVER, 0) < 1 then 1 else COVER end");
            if (clearBooking) sql += QStringLiteral(", LASTTIME = null");
            c.exec(sql + QStringLiteral(" where ID = ?"), {stateText(BillState::Table), orderId});
            r.billId = orderId;
        });
    } catch (const Gone&) {
        // Closed or taken over meanwhile: nothing to open.
        r = TakenOver{};
    }
    return r;
}

TableSession::Opened TableSession::openBill(const Value& billId, bool clearBooking, const QString& owner) {
    Opened r;
    if (!owner.isEmpty()) {
        QString user;
        r.outcome = attempt(kNotRead, [&] {
            user =
                m.pos().scalar(QStringLiteral("select USER_ from CURRFAC where ID = ?"), {billId}).toString();
        });
        if (!r.outcome) return r;
        if (user != owner) {
            r.outcome = Outcome::refused(kTableOfAnotherUser);
            return r;
        }
    }
    const TakenOver t = takeOver(billId, clearBooking);
    r.outcome = t.outcome;
    if (!r.outcome) {
        release(billId);
        return r;
    }
    if (t.billId.isNull()) return r;
    r.outcome = standOn(t.billId);
    if (r.outcome) {
        r.billId = t.billId;
    } else {
        closeBill();
        release(t.billId);
    }
    return r;
}

TableSession::Opened TableSession::openTable(const QString& tableNo, const Value& hall,
                                             const QString& owner) {
    Opened r;
    Value found;
    r.outcome = attempt(kNotRead, [&] { found = findTable(tableNo, hall); });
    if (!r.outcome) return r;
    if (found.isNull()) {
        r = newTable(tableNo, hall);
        // The table had no bill a moment ago.
        if (r.outcome.isRefused() && r.outcome.text() == kTableHasBill.arg(tableNo))
            r.outcome = Outcome::refused(kOpenedElsewhere);
        return r;
    }
    r = openBill(found, false, owner);
    if (!r.outcome || r.billId.isNull()) {
        if (r.outcome && r.billId.isNull()) r.outcome = Outcome::refused(kOpenedElsewhere);
        return r;
    }
    // Reopened by number: its clock starts again.
    r.outcome = attempt(kNotOpened, [&] {
        Bill b(*m.CURRFAC);
        try {
            b.edit();
            b.setCreatedAt(now().time());
            b.post();
        } catch (...) {
            rollBack(*m.CURRFAC);
            throw;
        }
    });
    if (!r.outcome) {
        closeBill();
        release(r.billId);
        r.billId = Value();
    }
    return r;
}

Outcome TableSession::book(const QString& tableNo, const Value& hall, bool* booked) {
    if (booked) *booked = false;
    Value found;
    Outcome o = attempt(kNotRead, [&] { found = findTable(tableNo, hall); });
    if (!o || !found.isNull()) return o;
    Dataset& bills = *m.CURRFAC;
    Dataset& lines = *m.items;
    Value id;
    bool written = false;
    o = inTableTransaction(kNotBooked, [&] {
        db::Connection& c = m.pos();
        lockHall(c, hall);
        // Booked on another till meanwhile: nothing is written.
        if (!findTable(tableNo, hall).isNull()) return;
        try {
            id = appendTableBill(bills, tableNo, hall, BillState::Booked);
            Bill(bills).post();
            // The booked bill holds one empty line; without it the booking
            // is not kept.
            lines.setCachedUpdates(false);
            if (!lines.isActive()) lines.open();
            lines.append();
            lines.post();
        } catch (...) {
            rollBack(lines);
            rollBack(bills);
            throw;
        }
        written = true;
    });
    closeBill();
    if (o && booked) *booked = written;
    return o;
}

Outcome TableSession::finish(const Value& billId) {
    if (billId.isNull()) return Outcome::done();
    Dataset& bills = *m.CURRFAC;
    Outcome o = attempt(kNotSaved, [&] {
        try {
            if (bills.isActive() && bills.isEditing()) bills.post();
        } catch (...) {
            rollBack(*m.items);
            rollBack(bills);
            throw;
        }
    });
    // Line changes the table bill did not save are dropped with the lines.
    closeBill();
    if (o) o = dropIfEmpty({billId});
    release(billId);
    return o;
}

Outcome TableSession::moveLines(const Value& from, const Value& to, const Value& lineId) {
    const bool included = vatIncluded(m);
    const QString guard = openUnprintedTable() + QStringLiteral(" and HELDBY = CURRENT_CONNECTION");
    return inTableTransaction(kNotMoved, [&] {
        db::Connection& c = m.pos();
        if (giveLines(c, from, to, lineId) == 0) throw Refusal(kLineGone);
        if (!sumStoredBill(c, from, included, guard) || !sumStoredBill(c, to, included, guard))
            throw Refusal(kTableGone);
    });
}

Outcome TableSession::dropIfEmpty(const QList<Value>& ids) {
    return attempt(kNotSaved, [&] {
        for (const Value& id : ids) {
            if (id.isNull()) continue;
            // In one statement, so that a line saved meanwhile keeps it.
            m.pos().exec(
                QStringLiteral("delete from CURRFAC c where c.ID = ? and not exists (select 1 from ITEMS i "
                               "where i.CURRFAC = c.ID) and (c.HELDBY is null or c.HELDBY = "
                               "CURRENT_CONNECTION or not exists (select 1 from MON$ATTACHMENTS a where "
                               "a.MON$ATTACHMENT_ID = c.HELDBY))"),
                {id});
        }
    });
}

}  // namespace sale
