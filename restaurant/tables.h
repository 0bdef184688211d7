#pragma once
// The tables board's logic, without its window: the table cards of a hall,
// the count panel, finding a table's bill, opening, booking and printing a
// table, the tap on a table card and the waiter's log-off.
//
// The board works on the data module's bills query (every bill of the day,
// see sale::showEveryBill) and its lines. A table's bill is claimed for this
// till (sale::BillSession::claim) from the moment the board opens it until
// its table bill screen is done with it: two tills never work on one table
// at once.

#include <QColor>
#include <QDateTime>
#include <QString>
#include <functional>
#include <optional>

#include "data/dataset.h"
#include "data/money.h"
#include "platform/outcome.h"
#include "sale/tablesession.h"

class Tposmodule;

namespace restaurant {

// The card colours, as Windows colour values (0x00BBGGRR).
namespace cardcolour {
inline constexpr int kBase = 16766899;
inline constexpr int kPrinted = 10790143;
inline constexpr int kNormal = 16770764;
inline constexpr int kBooked = 14286847;
inline constexpr int kDue = 16777034;  // the booking is 15 minutes away or less, or past
}  // namespace cardcolour

// A Windows colour value as a colour.
QColor windowsColour(int value);

// The colour of a table card from its PRN, its IACTIVE and the minutes to
// its booking: printed or normal, booked over that, a booking due over
// everything.
int cardColour(const QString& prn, const QString& state, int minutesToBooking);

// Minutes from `now` to the booking time `lastTime` (negative once it has
// passed), rounded to the nearest minute; 100 when there is no booking
// time. A booking time stored without its day counts as today's.
int minutesToBooking(const QDateTime& lastTime, const QDateTime& now);

// The moment a booking time chosen as a time of day stands for: a time
// more than 12 hours before `now` is the next day's (23:07 + 1 h is
// tomorrow 00:07, not this morning).
QDateTime bookingMoment(const QDateTime& chosen, const QDateTime& now);

// The time since the table was opened at `created`, as "hh:mm"; a table
// opened before midnight counts on past it.
QString elapsed(const QTime& created, const QTime& now);

// Waiter mode: the user the users table stands on sees only their own
// tables (ALLTABLE "NO").
bool waiterMode(Tposmodule& m);

// The board's counts: open tables, their total and their guests.
struct TableCounts {
    int64_t count = 0;
    Money total;
    int64_t cover = 0;
};

// The lines closed with what was not saved of them dropped, and cached
// updates off: how every restaurant screen leaves a bill.
void dropUnsavedLines(Tposmodule& m);

class TablesBoard {
public:
    explicit TablesBoard(Tposmodule& module);
    TablesBoard(const TablesBoard&) = delete;
    TablesBoard& operator=(const TablesBoard&) = delete;

    Tposmodule& m;
    Dataset MYREST;  // the table cards of the chosen hall
    Dataset mysum;   // the count panel

    // The clock of the cards' times (tests set another).
    std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };

    // The hall the hall table stands on; null when there is none.
    db::Value hallId() const;

    // (Re)opens the table cards of the current hall and the count panel,
    // narrowed to the current user's own bills in waiter mode.
    Outcome openCards();
    void closeCards();
    TableCounts counts() const;

    // The bill of table `tableNo` in `hall` the board opens: its open bill,
    // else its first booked or mobile bill; null when there is none.
    db::Value findBill(const QString& tableNo, const db::Value& hall);

    // A table bill the board has opened and claimed; the bills query stands
    // on it and its lines are open in cached updates.
    using Opened = sale::TableSession::Opened;
    // "Open Table" on `tableNo` of the current hall: its bill reopened
    // ("True", its time restarted), or a new one.
    Opened openTable(const QString& tableNo);
    // A tap on the card on `row` (0-based) of the table cards: the card's
    // own bill opened (an open table, booking time cleared). Nothing is opened, and the
    // outcome is done, when the bill is gone meanwhile.
    Opened openCard(int row);
    // After the table bill screen: the bill is saved, unapplied line
    // changes are dropped, a bill left without lines is removed, and the
    // bill is let go.
    Outcome finishTable(const db::Value& billId);

    // "Booking": a booked ("BOOK") bill with one empty line for `tableNo`,
    // unless the table has a bill in the hall already (then nothing is
    // written). `booked` tells which happened.
    Outcome book(const QString& tableNo, bool* booked = nullptr);

    // "Print": the table bill screen's print (`printBill`) on the bill of
    // `tableNo` in the current hall.
    Outcome print(const QString& tableNo, const std::function<void()>& printBill);

    // "Log Off": asks for a password on the keypad until one matches a user,
    // who becomes the current user.
    void logOff();

    // --- the commands as the board runs them ----------------------------
    // The table bill screen: true when it returned OK; `newTable` asks for
    // the waiter first.
    using ShowBill = std::function<bool(bool newTable)>;
    // The table number from the keypad: nothing on Cancel, on an empty
    // entry and on "0" unless `zeroIsTable`.
    static std::optional<QString> askTableNo(bool zeroIsTable);
    void runOpenTable(const ShowBill& show);
    void runOpenCard(int row, const ShowBill& show);
    void runBooking();
    void runPrint(const std::function<void()>& printBill);

    sale::TableSession& session() { return session_; }

private:
    // After a table: in waiter mode the waiter is logged off; the cards are
    // read again.
    void afterTable();
    sale::TableSession session_;
};

}  // namespace restaurant
