#include "restaurant/tables.h"

#include <QDebug>
#include <cmath>

#include "data/p_posmodule.h"
#include "data/users.h"
#include "platform/dialogs.h"
#include "sale/bill.h"

using db::Value;

namespace restaurant {

namespace {

const QString kAnotherUser = QStringLiteral("Table Open By Another User!!!");
const QString kWrongTable = QStringLiteral("Wrong Table No!!!");
const QString kOpenedElsewhere = QStringLiteral("This table was opened on another till at the same moment.");
const QString kNotRead = QStringLiteral("The tables could not be read.");
const QString kNotOpened = QStringLiteral("The table could not be opened.");
const QString kNotSaved = QStringLiteral("Error To Save!!!");
const QString kNotBooked = QStringLiteral("The table could not be booked.");

// The line of the cards and of the count panel that narrows them to the
// waiter's own bills; the name is bound, never written into the text.
const QString kOwnBills = QStringLiteral(" and user_=:username");
const QString kEveryonesBills = QStringLiteral(" ");

Field& col(Dataset& d, const char* name) {
    return d.fieldByName(QString::fromLatin1(name));
}

}  // namespace

QColor windowsColour(int value) {
    return QColor(value & 0xff, (value >> 8) & 0xff, (value >> 16) & 0xff);
}

int cardColour(const QString& prn, const QString& state, int minutesToBooking) {
    int colour = cardcolour::kBase;
    if (prn == sale::kTrue) colour = cardcolour::kPrinted;
    if (prn == sale::kFalse) colour = cardcolour::kNormal;
    if (state == tablestate::kBooked) colour = cardcolour::kBooked;
    if (minutesToBooking <= 15) colour = cardcolour::kDue;
    return colour;
}

int minutesToBooking(const QDateTime& lastTime, const QDateTime& now) {
    if (!lastTime.isValid()) return 100;
    QDateTime at = lastTime;
    // A time of day without its day (stored on the zero date) is today's.
    if (at.date().year() < 1901) at = QDateTime(now.date(), at.time());
    const double minutes = double(now.msecsTo(at)) / 60000.0;
    return int(std::nearbyint(minutes));  // halves to even
}

QDateTime bookingMoment(const QDateTime& chosen, const QDateTime& now) {
    if (!chosen.isValid() || !now.isValid()) return chosen;
    return chosen.secsTo(now) > 12 * 3600 ? chosen.addDays(1) : chosen;
}

QString elapsed(const QTime& created, const QTime& now) {
    if (!created.isValid() || !now.isValid()) return QString();
    // CREATETIME holds no day: a table opened at a later time of day than
    // now was opened yesterday, before midnight.
    int secs = created.secsTo(now);
    if (secs < 0) secs += 24 * 3600;
    return QStringLiteral("%1:%2")
        .arg(secs / 3600 % 24, 2, 10, QLatin1Char('0'))
        .arg(secs / 60 % 60, 2, 10, QLatin1Char('0'));
}

bool waiterMode(Tposmodule& m) {
    return m.touser && users::isWaiter(*m.touser);
}

TablesBoard::TablesBoard(Tposmodule& module)
    : m(module),
      MYREST(QStringLiteral("MYREST")),
      Query1(QStringLiteral("Query1")),
      mysum(QStringLiteral("mysum")),
      session_(module, sale::BillKind::Table) {
    MYREST.setConnection(&m.pos());
    MYREST.setSql({QStringLiteral("select * from currfac"),
                   QStringLiteral("where (iactive='True'  or iactive='BOOK')  AND ZALEID=:ID "), QString(),
                   QStringLiteral("order by tableno")});
    MYREST.setReadOnly(true);
    MYREST.setFieldDisplayFormat(QStringLiteral("TOTAL"), QStringLiteral("#,0.00;-#,0.00"));
    MYREST.addCalculatedField(QStringLiteral("mytime"), db::Type::Text, 5);
    MYREST.addCalculatedField(QStringLiteral("mytime2"), db::Type::Int);
    MYREST.addCalculatedField(QStringLiteral("hhh"), db::Type::Text, 6);
    MYREST.onCalcFields = [this](Dataset& d) {
        const QDateTime at = now();
        d[QStringLiteral("mytime")].setValue(elapsed(col(d, "CREATETIME").asTime(), at.time()));
        const Field& booking = col(d, "LASTTIME");
        d[QStringLiteral("mytime2")].setValue(booking.isNull() ? 100
                                                               : minutesToBooking(booking.asDateTime(), at));
        d[QStringLiteral("hhh")].setValue(QStringLiteral("    "));
    };

    // Which bill of a table is first when it has several is not otherwise
    // given: the one opened first.
    Query1.setConnection(&m.pos());
    Query1.setSql({QStringLiteral("select * from currfac"),
                   QStringLiteral("where tableno=:mytable and (iactive='True'  or iactive='BOOK'  or "
                                  "iactive='MOB'  ) AND ZALEID=:MYID"),
                   QString(), QStringLiteral("order by id")});
    Query1.setReadOnly(true);

    mysum.setConnection(&m.pos());
    mysum.setSql({QStringLiteral("select count(*) as mycount,sum(total) as mytotal,sum(COVER) as cover  from "
                                 "currfac"),
                  QStringLiteral("where iactive='True'   "), QString()});
    mysum.setReadOnly(true);
}

Value TablesBoard::hallId() const {
    Dataset& halls = *m.ZALE;
    if (!halls.isActive() || halls.isEmpty()) return Value();
    return halls[QStringLiteral("ID")].value();
}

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
    if (!mysum.isActive()) return c;
    c.count = mysum[QStringLiteral("MYCOUNT")].asInt();
    c.total = mysum[QStringLiteral("MYTOTAL")].asMoney();
    c.cover = mysum[QStringLiteral("COVER")].asInt();
    return c;
}

Value TablesBoard::findBill(const QString& tableNo, const Value& hall) {
    Query1.close();
    Query1.setParam(QStringLiteral("mytable"), tableNo);
    Query1.setParam(QStringLiteral("MYID"), hall);
    Query1.open();
    const Value id = Query1.isEmpty() ? Value() : Query1[QStringLiteral("ID")].value();
    Query1.close();
    return id;
}

Outcome TablesBoard::openBills() {
    return attempt(kNotRead, [&] {
        sale::showEveryBill(m);
        m.CURRFAC->open();
    });
}

void TablesBoard::closeBills() {
    closeLines();
    sale::closeQuietly(*m.CURRFAC);
}

void TablesBoard::openLinesCached() {
    Dataset& lines = *m.items;
    lines.close();
    lines.open();
    lines.setCachedUpdates(true);
}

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

void TablesBoard::closeLines() {
    dropUnsavedLines(m);
}

Outcome TablesBoard::claim(const Value& billId) {
    return session_.claim(billId);
}

TablesBoard::Opened TablesBoard::openTable(const QString& tableNo) {
    Opened r;
    const Value hall = hallId();
    Value found;
    r.outcome = attempt(kNotRead, [&] { found = findBill(tableNo, hall); });
    if (!r.outcome) return r;
    r.outcome = openBills();
    if (!r.outcome) return r;
    Dataset& bills = *m.CURRFAC;
    sale::Bill bill(bills);

    if (!found.isNull()) {
        r.outcome = attempt(kNotRead, [&] {
            if (!bills.locate(QStringLiteral("ID"), found))
                throw DatasetError(QStringLiteral("The table's bill is gone."));
        });
        if (r.outcome && waiterMode(m) && col(bills, "USER_").asString() != m.CurrentUserName)
            r.outcome = Outcome::refused(kAnotherUser);
        if (r.outcome) r.outcome = claim(found);
        if (!r.outcome) {
            closeBills();
            return r;
        }
        r.billId = found;
        r.outcome = attempt(kNotOpened, [&] {
            try {
                bill.edit();
                col(bills, "CREATETIME").setValue(now().time());
                bill.setTableNo(tableNo);
                bill.setState(tablestate::kOpen);
                bill.post();
            } catch (...) {
                sale::rollBack(bills);
                throw;
            }
        });
    } else {
        r.appended = true;
        r.outcome = attempt(kNotOpened, [&] {
            // The bill is this till's from its first row on.
            const Value till = m.pos().scalar(QStringLiteral("select CURRENT_CONNECTION from RDB$DATABASE"));
            try {
                bills.append();
                col(bills, "COVER").setValue(1);
                col(bills, "CREATETIME").setValue(now().time());
                bill.setTableNo(tableNo);
                bill.setState(tablestate::kOpen);
                bill.setHolder(till);
                bill.post();
            } catch (...) {
                sale::rollBack(bills);
                throw;
            }
            r.billId = bill.id();
            // Two tills that open the same new table at once: the table
            // stays with the bill opened first, the later one is removed.
            const Value first = m.pos().scalar(
                QStringLiteral("select min(ID) from CURRFAC where IACTIVE = 'True' and TABLENO = ? and "
                               "ZALEID is not distinct from ?"),
                {tableNo, hall});
            if (!first.isNull() && first.toInt() < r.billId.toInt()) {
                m.pos().exec(QStringLiteral("delete from CURRFAC where ID = ?"), {r.billId});
                r.billId = Value();
                return Outcome::refused(kOpenedElsewhere);
            }
            return Outcome::done();
        });
        if (r.outcome) r.outcome = claim(r.billId);
    }
    if (r.outcome) r.outcome = attempt(kNotOpened, [&] { openLinesCached(); });
    if (!r.outcome) {
        closeBills();
        session_.release(r.billId);
        r.billId = Value();
    }
    return r;
}

TablesBoard::Opened TablesBoard::openCard(int row) {
    Opened r;
    if (!MYREST.isActive() || row < 0 || row >= MYREST.recordCount()) return r;
    const QString tableNo = MYREST.valueAt(row, col(MYREST, "TABLENO").index()).toString();
    const Value hall = MYREST.valueAt(row, col(MYREST, "ZALEID").index());
    Value found;
    r.outcome = attempt(kNotRead, [&] { found = findBill(tableNo, hall); });
    // A table closed meanwhile on another till: nothing to open.
    if (!r.outcome || found.isNull()) return r;
    r.outcome = openBills();
    if (!r.outcome) return r;
    Dataset& bills = *m.CURRFAC;
    sale::Bill bill(bills);
    r.outcome = attempt(kNotRead, [&] {
        if (!bills.locate(QStringLiteral("ID"), found))
            throw DatasetError(QStringLiteral("The table's bill is gone."));
    });
    if (r.outcome) r.outcome = claim(found);
    if (!r.outcome) {
        closeBills();
        return r;
    }
    r.billId = found;
    r.outcome = attempt(kNotOpened, [&] {
        try {
            bill.edit();
            bill.setState(tablestate::kOpen);
            col(bills, "LASTTIME").clear();
            bill.post();
        } catch (...) {
            sale::rollBack(bills);
            throw;
        }
        openLinesCached();
    });
    if (!r.outcome) {
        closeBills();
        session_.release(r.billId);
        r.billId = Value();
    }
    return r;
}

Outcome TablesBoard::finishTable(const Value& billId) {
    if (billId.isNull()) return Outcome::done();
    Dataset& bills = *m.CURRFAC;
    Outcome o = attempt(kNotSaved, [&] {
        try {
            if (bills.isActive() && bills.isEditing()) bills.post();
        } catch (...) {
            sale::rollBack(*m.items);
            sale::rollBack(bills);
            throw;
        }
    });
    // Line changes the table bill did not save are dropped with the lines.
    closeBills();
    // A bill left without lines is removed, in one statement, so that a line
    // saved meanwhile keeps it.
    if (o)
        o = attempt(kNotSaved, [&] {
            m.pos().exec(
                QStringLiteral("delete from CURRFAC where ID = ? and not exists (select 1 from ITEMS "
                               "where ITEMS.CURRFAC = CURRFAC.ID)"),
                {billId});
        });
    session_.release(billId);
    return o;
}

Outcome TablesBoard::book(const QString& tableNo, bool* booked) {
    if (booked) *booked = false;
    const Value hall = hallId();
    Value found;
    Outcome o = attempt(kNotRead, [&] { found = findBill(tableNo, hall); });
    if (!o || !found.isNull()) return o;
    o = openBills();
    if (!o) return o;
    Dataset& bills = *m.CURRFAC;
    Dataset& lines = *m.items;
    sale::Bill bill(bills);
    Value billId;
    o = attempt(kNotBooked, [&] {
        const Value till = m.pos().scalar(QStringLiteral("select CURRENT_CONNECTION from RDB$DATABASE"));
        try {
            bills.append();
            bill.setTableNo(tableNo);
            bill.setState(tablestate::kBooked);
            bill.setHolder(till);
            bill.post();
        } catch (...) {
            sale::rollBack(bills);
            throw;
        }
        billId = bill.id();
        // The booked bill holds one empty line; without it the booking is
        // not kept.
        try {
            if (!lines.isActive()) lines.open();
            lines.append();
            lines.post();
        } catch (...) {
            sale::rollBack(lines);
            m.pos().exec(QStringLiteral("delete from CURRFAC where ID = ?"), {billId});
            throw;
        }
    });
    closeBills();
    session_.release(billId);
    if (o && booked) *booked = true;
    return o;
}

Outcome TablesBoard::print(const QString& tableNo, const std::function<void()>& printBill) {
    Value found;
    Outcome o = attempt(kNotRead, [&] { found = findBill(tableNo, hallId()); });
    if (!o) return o;
    if (found.isNull()) return Outcome::refused(kWrongTable);
    o = openBills();
    if (!o) return o;
    Dataset& bills = *m.CURRFAC;
    o = attempt(kNotRead, [&] {
        if (!bills.locate(QStringLiteral("ID"), found))
            throw DatasetError(QStringLiteral("The table's bill is gone."));
    });
    if (o) o = claim(found);
    if (o) {
        printBill();
        o = attempt(kNotSaved, [&] {
            try {
                if (bills.isActive() && bills.isEditing()) bills.post();
            } catch (...) {
                sale::rollBack(*m.items);
                sale::rollBack(bills);
                throw;
            }
        });
        session_.release(found);
    }
    closeBills();
    return o;
}

void TablesBoard::logOff() {
    // There is no way out but a valid password.
    for (;;) {
        ui::Question q;
        q.kind = QStringLiteral("keypad");
        const QString typed = users::blankIfTooLong(ui::dialogs().ask(q).text);
        QString name;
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
    ui::show(openCards());
}

std::optional<QString> TablesBoard::askTableNo(bool zeroIsTable) {
    ui::Question q;
    q.kind = QStringLiteral("tablenoC");
    const ui::Answer a = ui::dialogs().ask(q);
    const QString entry = a.text.trimmed();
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
    if (!ui::show(opened.outcome)) {
        ui::show(openCards());
        return;
    }
    const bool askWaiter = opened.appended && m.setting(QStringLiteral("MINUSQTY")) != QLatin1String("YES");
    show(askWaiter);
    ui::show(finishTable(opened.billId));
    afterTable();
}

void TablesBoard::runOpenCard(int row, const ShowBill& show) {
    if (!MYREST.isActive() || row < 0 || row >= MYREST.recordCount()) return;
    if (MYREST.valueAt(row, col(MYREST, "IACTIVE").index()).toString() == tablestate::kBooked) {
        ui::Question q;
        q.kind = QStringLiteral("confirm");
        q.icon = ui::Icon::Warning;
        q.text = QStringLiteral("You are sure to open a booked Table?");
        q.choices = {QStringLiteral("OK"), QStringLiteral("Cancel")};
        if (!ui::dialogs().ask(q).accepted) return;
    }
    const Opened opened = openCard(row);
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
    ui::show(openCards());
}

void TablesBoard::runPrint(const std::function<void()>& printBill) {
    const std::optional<QString> tableNo = askTableNo(false);
    if (!tableNo) return;
    ui::show(print(*tableNo, printBill));
    ui::show(openCards());
}

}  // namespace restaurant
