/*
 * Fills the POS database with demo sales inside one db::inTransaction call. Today's day header
 * goes into INVOICE, its bills into CURRFAC and their lines into ITEMS; the `days` closed days
 * before it go straight into ITEMS3. The items come from STOCK rows of type 19, and lineTotal and
 * vatOf work out every line, so a bill's columns add up from its own lines. A fixed-seed generator
 * picks times, counts, items and discounts, so the same stock always gives the same history. ITEMS
 * ids come from GETITEMS; ITEMS3 ids come from a counter started above GENITEMS, and GENITEMS is
 * moved past that counter at the end.
 */
#include "scripts/demo/demosales.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QTime>
#include <optional>
#include <random>

#include "data/db/connection.h"
#include "data/money.h"

namespace demo {

namespace {

// One sellable item as the bills use it: its code, first description, first barcode, MYPRN station
// and first POS price.
struct SoldItem {
    QString item, descr, barcode, station;
    Money price;
};

// Ordered by ITEM, so the item indexes in the day's bill table pick the same items for the same
// stock.
QList<SoldItem> soldItems(db::Connection& pos) {
    QList<SoldItem> out;
    const db::Result r = pos.query(QStringLiteral(
        "select ITEM, DESCR1, BARCODE1, MYPRN, POSPRICE1 from STOCK where STYPE = 19 order by ITEM"));
    for (const db::Row& row : r.rows)
        out << SoldItem{row[0].toString(), row[1].toString(), row[2].toString(), row[3].toString(),
                        row[4].toMoney()};
    return out;
}

// A line's total: quantity x price less the discount percent, to 2 decimals.
Money lineTotal(Money qty, Money price, Money discount) {
    // Example: 2 x 5.00 with 10 % gives a gross of 10.00, less 1.00, so 9.00. A negative quantity
    // gives a negative total, as for a return, and 100 % gives 0.00.
    const Money gross = qty * price;
    return (gross - (gross * discount / Money::fromInt(100))).rounded(2);
}

// Example: a total of 11.10 holds 11.10 / 1.11 = 10.00 net, so the VAT is 1.10. It is rounded per
// line, and a bill's VAT is the sum of these rounded amounts.
Money vatOf(Money total) {
    // VAT of 11 % included in the price.
    return (total - total / M("1.11")).rounded(2);
}

}  // namespace

// With no type-19 items nothing at all is written: no header, no bills, no history.
void addDemoSales(db::Connection& pos, const QDate& today, int days) {
    const QList<SoldItem> items = soldItems(pos);
    if (items.isEmpty()) return;
    // A fixed seed, so repeated runs make the same times, counts and picks.
    std::mt19937 random(20240611);
    // Returns 0 to n-1. n must be above zero.
    auto pick = [&](int n) { return int(random() % unsigned(n)); };

    db::inTransaction(pos, [&] {
        // The working day: its header, and bills with their lines.
        const QString sn = pos.scalar(QStringLiteral("select SN from CONFIGS")).toString();
        // "SI", the next number from GETFNO and the till's SN. This one id links the INVOICE row,
        // every bill's FNO and every line's MID.
        const QString header =
            QStringLiteral("SI") + pos.scalar(QStringLiteral("execute procedure GETFNO")).toString() + sn;
        // The rate of the second currency, as the till stamps it on the day
        // header and on every bill it opens.
        const db::Value secondRate =
            pos.scalar(QStringLiteral("select CURRVAL2 from CURR where CURRID = 2")).toMoney();
        // An insert-select, so the cash, sales and VAT account numbers and the site come from the
        // settings row. It writes one header for each CONFIGS row.
        pos.exec(
            QStringLiteral(
                "insert into INVOICE (ID, FDATE, FIDATE, USER_, FTYPE, CURRID, CURRVAL, CURRVALLC, YESNO, "
                "SID, SSID, VATSID, SITE) select ?, ?, ?, 'Manager', 1, 1, 1, ?, 'ALL', CASHNO, SALESNO, "
                "SALESVATNO, SITE from CONFIGS"),
            {header, today, today, secondRate});
        // The placeholders follow the order of the bindAll call below. SID is fixed, not bound.
        auto bill = pos.prepare(QStringLiteral(
            "insert into CURRFAC (ID, TABLENO, IACTIVE, NAME, COVER, CREATETIME, LASTTIME, USER_, SID, PRN, "
            "SUBTOTAL, VAT, TOTAL, QTY, CASHIN, ZALEID, CURRVALLC, FNO) "
            "values (?, ?, ?, ?, ?, ?, ?, ?, '5301001', ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        // PACK 1, VAT 11, PRN 'True', SITE '01' and SID are fixed. The rest follow the order of
        // the bindAll in the line loop.
        auto line = pos.prepare(QStringLiteral(
            "insert into ITEMS (ID, MID, CURRFAC, ITEM, DESCR, BARCODE, QTY, PACK, PRICE, DISCOUNT, VAT, "
            "VATAMOUNT, TOTAL, ALLQTY, FDATE, FIDATE, MYPRN, PRN, SITE, SID) "
            "values (?, ?, ?, ?, ?, ?, ?, 1, ?, ?, 11, ?, ?, ?, ?, ?, ?, 'True', '01', '5301001')"));
        // A state of "False" is a closed bill; "True" and "BOOK" are open tables.
        struct DayBill {
            const char* table;
            const char* state;
            const char* name;
            const char* user;
            // An item index wraps around the item list, so a small stock still fills every bill.
            QList<std::tuple<int, int, int>> lines;  // item, quantity, discount %
            // The tables: the hall, the guests, the bill printed, the
            // minutes from now to a booking.
            int hall = 0;
            int cover = 1;
            bool printed = false;
            // Minutes from now. It is only read for open tables.
            std::optional<int> bookedIn;
        };
        // Notable rows: {1, 1, 100} is a bill worth nothing; {12, 1}, {12, -1} is a sale and its
        // return cancelling out; the two "BOOK" rows have no lines, so all their totals are zero.
        const QList<DayBill> bills = {
            {"Take Away", "False", "", "Manager", {{0, 2, 0}, {11, 1, 0}}, 0, 1, false, {}},
            {"Take Away", "False", "Rami Haddad", "Cashier", {{5, 3, 0}, {16, 1, 10}}, 0, 1, false, {}},
            {"4", "True", "", "Waiter", {{16, 2, 0}, {17, 1, 0}, {6, 4, 0}}, 1, 3, false, {}},
            {"Take Away", "False", "", "Cashier", {{1, 1, 100}}, 0, 1, false, {}},
            {"Take Away", "False", "", "Manager", {{12, 1, 0}, {12, -1, 0}, {2, 2, 0}}, 0, 1, false, {}},
            {"7", "False", "Lina Khoury", "Waiter", {{18, 1, 0}, {21, 2, 5}, {24, 2, 0}}, 1, 2, false, {}},
            {"Take Away", "False", "", "Cashier", {{3, 2, 0}, {23, 1, 0}}, 0, 1, false, {}},
            {"2", "True", "", "Waiter", {{14, 2, 0}, {7, 2, 0}}, 1, 2, false, {}},
            // Open tables of the day: one printed, one booked for the
            // evening, one booked and due, one on the terrace.
            {"5", "True", "Family Saad", "Manager", {{3, 4, 0}, {19, 2, 0}}, 1, 4, true, {}},
            {"9", "BOOK", "Booked: Nassar", "Manager", {}, 1, 6, false, 180},
            {"11", "BOOK", "Booked: Khoury", "Manager", {}, 1, 2, false, 10},
            {"T1", "True", "", "Cashier", {{8, 2, 0}}, 2, 2, false, {}},
        };
        // Each bill moves the clock 17 to 56 minutes forward. Over these twelve bills the last one
        // opens between 12:29 and 20:17.
        QTime at(9, 5);
        for (const DayBill& b : bills) {
            // Each bill's id comes from GETNEXTC.
            const int64_t id = pos.scalar(QStringLiteral("execute procedure GETNEXTC")).toInt();
            // The bill's columns as the till's totals make them: prices
            // include VAT, so SUBTOTAL is the net and VAT the lines' VAT.
            Money total, vat, qty;
            QList<std::tuple<SoldItem, Money, Money, Money>> made;
            for (const auto& [index, q, d] : b.lines) {
                // For example, with 20 items, index 21 sells item 1.
                const SoldItem& it = items[index % items.size()];
                const Money t = lineTotal(Money::fromInt(q), it.price, Money::fromInt(d));
                made << std::make_tuple(it, Money::fromInt(q), Money::fromInt(d), t);
                total = total + t;
                vat = vat + vatOf(t);
                qty = qty + Money::fromInt(q);
            }
            // The clock moves before the insert, so the first bill opens between 9:22 and 10:01.
            at = at.addSecs(17 * 60 + pick(40) * 60);
            const QString state = QString::fromUtf8(b.state);
            const bool open = state == QLatin1String("True") || state == QLatin1String("BOOK");
            // LASTTIME: when a closed bill was last worked on; an open
            // table's booking time.
            const db::Value last = !open ? db::Value(QDateTime(today, at))
                                   : b.bookedIn
                                       ? db::Value(QDateTime::currentDateTime().addSecs(*b.bookedIn * 60))
                                       : db::Value();
            // PRN is "False" only for an open, unprinted table. Closed bills and the printed table
            // get "True". CASHIN equals TOTAL, and SUBTOTAL is TOTAL less the summed VAT.
            bill->bindAll({id, QString::fromUtf8(b.table), state, QString::fromUtf8(b.name), b.cover, at,
                           last, QString::fromUtf8(b.user), open && !b.printed ? "False" : "True",
                           total - vat, vat, total, qty, total, b.hall ? db::Value(b.hall) : db::Value(),
                           secondRate, header});
            bill->execute();
            // Reset after each run so the prepared statement can be bound again for the next bill.
            bill->reset();
            for (const auto& [it, q, d, t] : made) {
                const int64_t lineId = pos.scalar(QStringLiteral("execute procedure GETITEMS")).toInt();
                // MID ties the line to the day header and CURRFAC to its bill. FIDATE carries the
                // bill's time.
                line->bindAll({lineId, header, id, it.item, it.descr, it.item, q, it.price, d, vatOf(t), t, q,
                               today, at, it.station});
                line->execute();
                line->reset();
            }
        }

        // Closed days: 15 to 35 bills a day, one to four lines each.
        auto sold = pos.prepare(QStringLiteral(
            "insert into ITEMS3 (ID, MID, ITEM, DESCR, BARCODE, QTY, PACK, PRICE, DISCOUNT, VAT, VATAMOUNT, "
            "TOTAL, ALLQTY, FDATE, FIDATE, CURRFAC, AUTOCURRFAC, SITE, SID, CONTACT, MYPRN, EXTRANOTE) "
            "values (?, ?, ?, ?, ?, ?, 1, ?, ?, 11, ?, ?, ?, ?, ?, ?, ?, '01', '5301001', ?, ?, ?)"));
        // gen_id(..., 0) reads GENITEMS without moving it. Starting 1000 above it keeps these ids
        // clear of the ones GETITEMS just handed out.
        int64_t lineId =
            pos.scalar(QStringLiteral("select gen_id(GENITEMS, 0) from rdb$database")).toInt() + 1000;
        // History bill ids count up from 100001 and only fill ITEMS3's CURRFAC column. They are
        // not taken from GETNEXTC.
        int64_t billId = 100000;
        // The empty name leaves EXTRANOTE blank for about one line in three.
        const char* chefs[] = {"Karim", "Nadia", ""};
        // Oldest day first: back = days is today - days, and back = 1 is yesterday.
        for (int back = days; back >= 1; --back) {
            const QDate day = today.addDays(-back);
            // Each closed day gets its own header. With days = 60 the oldest day is number 1000
            // and yesterday 1059, each followed by the SN.
            const QString closedHeader = QStringLiteral("SI%1%2").arg(days - back + 1000).arg(sn);
            const int count = 15 + pick(21);
            QTime t(9, 0);
            for (int n = 1; n <= count; ++n) {
                ++billId;
                // Bills start from 9:00, each one 10 to 34 minutes after the one before.
                t = t.addSecs(10 * 60 + pick(25) * 60);
                // About one bill in six gets a contact from 1 to 3; the rest get 0.
                const int contact = pick(6) == 0 ? 1 + pick(3) : 0;
                const int lines = 1 + pick(4);
                for (int l = 0; l < lines; ++l) {
                    const SoldItem& it = items[pick(int(items.size()))];
                    const Money q = Money::fromInt(1 + pick(3));
                    // About one line in twelve gets a 10 % discount.
                    const Money d = pick(12) == 0 ? Money::fromInt(10) : Money();
                    const Money total = lineTotal(q, it.price, d);
                    // A bill's lines are 20 seconds apart. AUTOCURRFAC is the bill's number within
                    // its day.
                    sold->bindAll({++lineId, closedHeader, it.item, it.descr, it.item, q, it.price, d,
                                   vatOf(total), total, q, day, t.addSecs(l * 20), billId, n, contact,
                                   it.station, QString::fromUtf8(chefs[pick(3)])});
                    sold->execute();
                    sold->reset();
                }
            }
        }
        // Moves GENITEMS past the last ITEMS3 id, so later GETITEMS calls do not reuse these ids.
        pos.exec(QStringLiteral("SET GENERATOR GENITEMS TO %1").arg(lineId + 1));
    });
}

}  // namespace demo
