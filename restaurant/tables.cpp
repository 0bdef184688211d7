/*
 * Runs the tables board without its window. The constructor builds the card and count queries
 * once. openCards narrows both queries to the user and reopens them. Every table action goes
 * through the board's sale::TableSession, whose clock is the board's own now. Each run… command
 * asks on the keypad through ui::dialogs, calls the matching action, shows its Outcome and reads
 * the cards again. Opening a table or a card ends with finishTable and then afterTable, which logs
 * a waiter off. Free helpers give a card's colour, the minutes to a booking and how long a table
 * has been open.
 */
#include "restaurant/tables.h"

#include <QDebug>
#include <cmath>

#include "data/p_posmodule.h"
#include "data/users.h"
#include "platform/dialogs.h"
#include "platform/windowtexts.h"
#include "sale/bill.h"
#include "ui/theme.h"

using db::Value;

namespace restaurant {

namespace {

const QString kWrongTable = platform::windowText("Wrong Table No!!!");
const QString kBookedQuestion = platform::windowText("You are sure to open a booked Table?");
const QString kNotRead = QStringLiteral("The tables could not be read.");

// The line of the cards and of the count panel that narrows them to the
// waiter's own bills; the name is bound, never written into the text.
const QString kOwnBills = QStringLiteral(" and user_=:username");
// The narrowing line used outside waiter mode, in place of kOwnBills.
const QString kEveryonesBills = QStringLiteral(" ");

}  // namespace

QColor windowsColour(int value) {
    return ui::theme::stored(value);
}

// Later tests override earlier ones, so a due booking wins over everything. PRN "True" with a
// booked state and 10 minutes to the booking gives kDue. A PRN that is neither true nor false,
// with no booking, keeps kBase. The 100 that stands for no booking is over 15, so it never counts
// as due.
int cardColour(const QString& prn, const QString& state, int minutesToBooking) {
    int colour = cardcolour::kBase;
    if (prn == sale::kTrue) colour = cardcolour::kPrinted;
    if (prn == sale::kFalse) colour = cardcolour::kNormal;
    if (sale::stateOf(state) == sale::BillState::Booked) colour = cardcolour::kBooked;
    if (minutesToBooking <= 15) colour = cardcolour::kDue;
    return colour;
}

// Example: a booking at 12:30 with now 12:00 gives 30. With now 12:45 it gives -15, which
// cardColour still treats as due.
int minutesToBooking(const QDateTime& lastTime, const QDateTime& now) {
    if (!lastTime.isValid()) return 100;
    QDateTime at = lastTime;
    // A time of day without its day (stored on the zero date) is today's.
    if (at.date().year() < 1901) at = QDateTime(now.date(), at.time());
    // The milliseconds become fractional minutes before rounding, so 29.5 minutes gives 30 and
    // 30.5 also gives 30.
    const double minutes = double(now.msecsTo(at)) / 60000.0;
    return int(std::nearbyint(minutes));  // halves to even
}

QDateTime bookingMoment(const QDateTime& chosen, const QDateTime& now) {
    if (!chosen.isValid() || !now.isValid()) return chosen;
    // If either time is invalid, chosen comes back untouched. Example: chosen today 00:07 with now
    // 23:07 is 23 hours earlier, over 12, so it becomes tomorrow 00:07. Chosen 11:30 with now
    // 12:00 stays today.
    return chosen.secsTo(now) > 12 * 3600 ? chosen.addDays(1) : chosen;
}

QString elapsed(const QTime& created, const QTime& now) {
    if (!created.isValid() || !now.isValid()) return QString();
    // CREATETIME holds no day: a table opened at a later time of day than
    // now was opened yesterday, before midnight.
    int secs = created.secsTo(now);
    // Example: created 23:50 and now 00:20 give secsTo -84600; adding a day gives 1800, shown as
    // "00:30".
    if (secs < 0) secs += 24 * 3600;
    return QStringLiteral("%1:%2")
        .arg(secs / 3600 % 24, 2, 10, QLatin1Char('0'))
        .arg(secs / 60 % 60, 2, 10, QLatin1Char('0'));
}

// False whenever the module has no users dataset.
bool waiterMode(Tposmodule& m) {
    return m.touser && users::isWaiter(*m.touser);
}

// MYREST's SQL has four parts and mysum's three. Part 2 of each is left empty here and is filled
// by openCards before every open.
TablesBoard::TablesBoard(Tposmodule& module)
    : m(module), MYREST(QStringLiteral("MYREST")), mysum(QStringLiteral("mysum")), session_(module) {
    // The tables' clocks are the board's.
    session_.now = [this] { return now(); };
    MYREST.setConnection(&m.pos());
    MYREST.setSql({QStringLiteral("select * from currfac"),
                   QStringLiteral("where ") +
                       sale::stateIn({sale::BillState::Table, sale::BillState::Booked}) +
                       QStringLiteral(" AND ZALEID=:ID "),
                   QString(), QStringLiteral("order by tableno")});
    MYREST.setReadOnly(true);
    MYREST.setFieldDisplayFormat(QStringLiteral("TOTAL"), QStringLiteral("#,0.00;-#,0.00"));
    MYREST.addCalculatedField(QStringLiteral("mytime"), db::Type::Text, 5);
    MYREST.addCalculatedField(QStringLiteral("mytime2"), db::Type::Int);
    MYREST.addCalculatedField(QStringLiteral("hhh"), db::Type::Text, 6);
    // Each call reads now once, so a card's open time and its minutes to booking share one moment.
    MYREST.onCalcFields = [this](Dataset& d) {
        const QDateTime at = now();
        const sale::Bill bill(d);
        d[QStringLiteral("mytime")].setValue(elapsed(bill.createdAt(), at.time()));
        const Value booking = bill.bookedFor();
        // An unbooked bill gets the same 100 that minutesToBooking gives for no time, so its card
        // never turns due.
        d[QStringLiteral("mytime2")].setValue(booking.isNull() ? 100
                                                               : minutesToBooking(booking.toDateTime(), at));
        d[QStringLiteral("hhh")].setValue(QStringLiteral("    "));
    };

    mysum.setConnection(&m.pos());
    // Counts only open tables, not booked ones, and unlike the cards it is not narrowed to a hall.
    mysum.setSql({QStringLiteral("select count(*) as mycount,sum(total) as mytotal,sum(COVER) as cover  from "
                                 "currfac"),
                  QStringLiteral("where ") + sale::stateIn({sale::BillState::Table}), QString()});
    mysum.setReadOnly(true);
}

Value TablesBoard::hallId() const {
    Dataset& halls = *m.ZALE;
    // Null when the hall dataset is closed or has no rows.
    if (!halls.isActive() || halls.isEmpty()) return Value();
    return halls[QStringLiteral("ID")].value();
}

// Both queries are closed before their narrowing line and parameter change. Both get the same
// narrowing, so the count panel matches the cards. The username parameter is bound only in waiter
// mode, the only text that names it. Any throw becomes a failed Outcome titled kNotRead.
Outcome TablesBoard::openCards() {
    return attempt(kNotRead, [&] {
        const bool waiter = waiterMode(m);
        for (Dataset* d : {&MYREST, &mysum}) {
            d->close();
            d->setSqlLine(2, waiter ? kOwnBills : kEveryonesBills);
            if (waiter) d->setParam(QStringLiteral("username"), m.CurrentUserName);
        }
        MYREST.setParam(QStringLiteral("ID"), hallId());
        MYREST.open();
        mysum.open();
    });
}

void TablesBoard::closeCards() {
    sale::closeQuietly(MYREST);
    sale::closeQuietly(mysum);
}

TableCounts TablesBoard::counts() const {
    TableCounts c;
    // Zeros when the count panel is not open.
    if (!mysum.isActive()) return c;
    c.count = mysum[QStringLiteral("MYCOUNT")].asInt();
    c.total = mysum[QStringLiteral("MYTOTAL")].asMoney();
    c.cover = mysum[QStringLiteral("COVER")].asInt();
    return c;
}

Value TablesBoard::findBill(const QString& tableNo, const db::Value& hall) {
    return session_.findTable(tableNo, hall);
}

// A failure in dropping the cached changes is only logged, so the close below still runs.
void dropUnsavedLines(Tposmodule& m) {
    Dataset& lines = *m.items;
    try {
        if (lines.cachedUpdates()) lines.cancelUpdates();
        lines.setCachedUpdates(false);
    } catch (const std::exception& e) {
        qWarning() << "dropping the bill's unsaved lines:" << e.what();
    }
    sale::closeQuietly(lines);
}

// The user name is passed only in waiter mode and is empty otherwise.
TablesBoard::Opened TablesBoard::openTable(const QString& tableNo) {
    return session_.openTable(tableNo, hallId(), waiterMode(m) ? m.CurrentUserName : QString());
}

TablesBoard::Opened TablesBoard::openCard(int row) {
    // An inactive query, or a row outside 0..recordCount-1, gives an empty Opened.
    if (!MYREST.isActive() || row < 0 || row >= MYREST.recordCount()) return {};
    // The card's own bill, whichever other bills its table number has.
    return session_.openBill(MYREST.valueAt(row, MYREST.fieldByName(QStringLiteral("ID")).index()), true);
}

Outcome TablesBoard::finishTable(const Value& billId) {
    return session_.finish(billId);
}

Outcome TablesBoard::book(const QString& tableNo, bool* booked) {
    return session_.book(tableNo, hallId(), booked);
}

// The order is find, claim, stand on, print, save. closeBill and release then run on every path
// after a successful find, whatever failed, so a failed print still lets the bill go. A table with
// no bill is refused with kWrongTable before anything is claimed.
Outcome TablesBoard::print(const QString& tableNo, const std::function<void()>& printBill) {
    Value found;
    Outcome o = attempt(kNotRead, [&] { found = session_.findTable(tableNo, hallId()); });
    if (!o) return o;
    if (found.isNull()) return Outcome::refused(kWrongTable);
    o = session_.claim(found);
    if (o) o = session_.standOn(found, false);
    if (o) {
        printBill();
        o = session_.saveEdits();
    }
    session_.closeBill();
    session_.release(found);
    return o;
}

void TablesBoard::logOff() {
    // There is no way out but a valid password.
    for (;;) {
        ui::Question q;
        q.kind = QStringLiteral("keypad");
        // The keypad text passes through blankIfTooLong before the look-up.
        const QString typed = users::blankIfTooLong(ui::dialogs().ask(q).text);
        QString name;
        // A database error is shown and the loop asks again. The users table is opened at its
        // first need.
        const Outcome o = attempt(QStringLiteral("The password could not be checked."), [&] {
            if (!m.touser->isActive()) m.touser->open();
            name = users::findUser(*m.touser, typed);
        });
        if (!o) ui::show(o);
        if (!name.isEmpty()) {
            m.CurrentUserName = name;
            break;
        }
    }
    // The cards are read again for the new user, narrowed to them in waiter mode.
    ui::show(openCards());
}

std::optional<QString> TablesBoard::askTableNo(bool zeroIsTable) {
    ui::Question q;
    q.kind = QStringLiteral("tablenoC");
    const ui::Answer a = ui::dialogs().ask(q);
    const QString entry = a.text.trimmed();
    // Cancel, a blank entry after trimming, or "0" when zero is not a table all give nothing. Only
    // runBooking passes true.
    if (!a.accepted || entry.isEmpty() || (!zeroIsTable && entry == QLatin1String("0"))) return std::nullopt;
    return entry;
}

void TablesBoard::afterTable() {
    if (waiterMode(m))
        logOff();
    else
        ui::show(openCards());
}

void TablesBoard::runOpenTable(const ShowBill& show) {
    const std::optional<QString> tableNo = askTableNo(false);
    if (!tableNo) return;
    const Opened opened = openTable(*tableNo);
    // A refused or failed open shows its outcome and rereads the cards. finishTable is not run,
    // since nothing was opened.
    if (!ui::show(opened.outcome)) {
        ui::show(openCards());
        return;
    }
    // The waiter is asked only for a freshly appended bill, and only while MINUSQTY is not "YES".
    const bool askWaiter = opened.appended && m.setting(QStringLiteral("MINUSQTY")) != QLatin1String("YES");
    show(askWaiter);
    // The screen's answer is not used: the bill is finished whether or not it returned OK.
    ui::show(finishTable(opened.billId));
    afterTable();
}

void TablesBoard::runOpenCard(int row, const ShowBill& show) {
    if (!MYREST.isActive() || row < 0 || row >= MYREST.recordCount()) return;
    // A booked card needs an OK before it is opened; Cancel leaves everything as it was.
    if (sale::stateOf(MYREST.valueAt(row, MYREST.fieldByName(sale::kStateColumn).index()).toString()) ==
        sale::BillState::Booked) {
        ui::Question q;
        q.kind = QStringLiteral("confirm");
        q.icon = ui::Icon::Warning;
        q.text = kBookedQuestion;
        q.choices = {QStringLiteral("OK"), QStringLiteral("Cancel")};
        if (!ui::dialogs().ask(q).accepted) return;
    }
    const Opened opened = openCard(row);
    // A null bill id with a done outcome means the card's bill went away meanwhile; the cards are
    // reread to show that.
    if (!ui::show(opened.outcome) || opened.billId.isNull()) {
        ui::show(openCards());
        return;
    }
    show(false);
    ui::show(finishTable(opened.billId));
    afterTable();
}

void TablesBoard::runBooking() {
    const std::optional<QString> tableNo = askTableNo(true);
    if (!tableNo) return;
    ui::show(book(*tableNo));
    // The cards are reread whatever the booking's outcome, so a new booked card appears.
    ui::show(openCards());
}

void TablesBoard::runPrint(const std::function<void()>& printBill) {
    const std::optional<QString> tableNo = askTableNo(false);
    if (!tableNo) return;
    ui::show(print(*tableNo, printBill));
    ui::show(openCards());
}

}  // namespace restaurant
