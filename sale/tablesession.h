#pragma once
// The life of a restaurant's bills: open tables, booked tables, the orders
// mobile devices write, and the tables lines are moved into. A table is
// opened by its number or by its own bill (a card on the board), booked,
// started new, taken over from a mobile order, given lines from another
// table, and left (removed when it has no lines).
//
// No table ever has two open bills in one hall: a new table is started
// only while no other till starts one in that hall (the hall's row, or
// the bill counter's row for a bill without a hall, is locked for the
// moment of the check and the insert), and an order or a
// booking opened on a table that is open already gives its lines to that
// table's bill.

#include <QDateTime>
#include <QList>
#include <QString>
#include <functional>

#include "platform/windowtexts.h"
#include "sale/billsession.h"

namespace db {
class Connection;
}

namespace sale {

inline const QString kTableOfAnotherUser = platform::windowText("Table Open By Another User!!!");
// A new table refused: `%1` is the table number.
inline const QString kTableHasBill = QStringLiteral("Table %1 already has a bill in this hall.");
inline const QString kOpenedElsewhere =
    platform::windowText("This table was opened on another till at the same moment.");

// The bill's VAT, subtotal and total summed from its stored lines (the
// table bill's totals rule, billTotals), written on `c` in the caller's
// transaction. `guard` narrows which bill may be written (a condition on
// CURRFAC); false when the bill did not match it.
bool sumStoredBill(db::Connection& c, const db::Value& billId, bool vatIncluded, const QString& guard = {});
bool vatIncluded(Tposmodule& m);
// The condition on CURRFAC of an open table that is not printed.
QString openUnprintedTable();

class TableSession : public BillSession {
public:
    explicit TableSession(Tposmodule& module);

    // The clock of a table's opening time (tests set another).
    std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };

    // The bill of `tableNo` in `hall` the board opens: its open bill, else
    // its first booked or mobile bill; null when there is none.
    db::Value findTable(const QString& tableNo, const db::Value& hall);

    struct Opened {
        Outcome outcome;
        db::Value billId;
        bool appended = false;  // a new table
    };

    // "Open Table": the table's bill in `hall` reopened as an open table
    // with its clock restarted, or a new table of one guest. With `owner`
    // set, another user's table is refused (waiter mode). The bills query
    // stands on the bill and its lines are open in cached updates.
    Opened openTable(const QString& tableNo, const db::Value& hall, const QString& owner = {});
    // The bill `billId` itself (a card's own bill) opened as an open table,
    // its booking time cleared when `clearBooking`. A mobile order or a
    // booking whose table is open already gives its lines to that table,
    // which is opened instead. Nothing is opened, and the outcome is done,
    // when the bill is no longer waiting or open.
    Opened openBill(const db::Value& billId, bool clearBooking, const QString& owner = {});
    // A new open table of one guest, refused when the table has a bill in
    // the hall already (a printed one too). The bills query stands on it,
    // its lines open in cached updates.
    Opened newTable(const QString& tableNo, const db::Value& hall);
    // "Booking": a booked bill with one empty line for `tableNo`, unless
    // the table has a bill in the hall already (nothing is written then).
    Outcome book(const QString& tableNo, const db::Value& hall, bool* booked = nullptr);

    // A waiting mobile order (or a booking) taken over in one transaction:
    // it becomes an open table, or its lines go to the open bill of its
    // table. `billId` is the bill that carries the order now; refused when
    // the order is no longer waiting or its table is open on another till.
    struct TakenOver {
        Outcome outcome;
        db::Value billId;
        bool merged = false;
    };
    TakenOver takeOver(const db::Value& orderId, bool clearBooking = false);

    // The bill `billId` current on the bills query (and nothing else), its
    // lines open, in cached updates when `cached`.
    Outcome standOn(const db::Value& billId, bool cached = true);
    // The bills query and its lines closed; unapplied line changes dropped.
    void closeBill();
    // After the table bill screen: the bill saved, unapplied line changes
    // dropped, the bill removed when it has no lines, and let go.
    Outcome finish(const db::Value& billId);

    // Lines from one open, unprinted table to another in one transaction,
    // both bills' totals summed again: the line `lineId`, or every line
    // when it is null. Both bills must be this till's (claimed).
    Outcome moveLines(const db::Value& from, const db::Value& to, const db::Value& lineId);
    // Removes those of `ids` that have no lines and no other till works on.
    Outcome dropIfEmpty(const QList<db::Value>& ids);

private:
    // Runs `fn` in a transaction that waits for another till's locks and
    // tries again when one was in the way; a refusal inside ends it.
    Outcome inTableTransaction(const QString& what, const std::function<void()>& fn);
};

}  // namespace sale
