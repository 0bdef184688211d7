/*
 * Builds the table map's contents. The open bills in CURRFAC give each table number a status, and
 * each RESTTABLES row gives a table with its place and size. statusColour turns a status into a
 * fill colour.
 */
#include "restaurant/tablemap.h"

#include <QColor>
#include <QHash>

#include "data/db/connection.h"
#include "sale/bill.h"

namespace restaurant {

std::vector<MapTable> readTableMap(db::Connection& pos) {
    // What each table number has now: an open bill, else a booking.
    QHash<QString, int> now;
    const db::Result bills =
        pos.query(QStringLiteral("select TABLENO, %1 from CURRFAC where ").arg(sale::kStateColumn) +
                  sale::stateIn({sale::BillState::Table, sale::BillState::Booked}));
    for (const db::Row& b : bills.rows) {
        // A table bill counts as occupied and a booked one as booked.
        const int status = sale::stateOf(b[1].toString()) == sale::BillState::Table ? kOccupied : kBooked;
        int& kept = now[b[0].toString().trimmed()];
        // Occupied always wins. A booking is kept only while the entry still equals kFree, so a
        // table with both an open bill and a booking shows as occupied whichever row comes first.
        if (status == kOccupied || kept == kFree) kept = status;
    }
    std::vector<MapTable> tables;
    const db::Result rows = pos.query(QStringLiteral("SELECT * FROM resttables"));
    const int no = rows.indexOf(QStringLiteral("TABLENO")), left = rows.indexOf(QStringLiteral("LEFT_POS")),
              top = rows.indexOf(QStringLiteral("TOP_POS")), width = rows.indexOf(QStringLiteral("WIDTH")),
              height = rows.indexOf(QStringLiteral("HEIGHT"));
    for (const db::Row& row : rows.rows) {
        MapTable t;
        t.tableNo = row[size_t(no)].toString();
        t.place = QRect(int(row[size_t(left)].toInt()), int(row[size_t(top)].toInt()),
                        int(row[size_t(width)].toInt()), int(row[size_t(height)].toInt()));
        // A table number that is not a whole number gets no status, so the map leaves that table
        // uncoloured.
        t.number = t.tableNo.trimmed().toInt(&t.numberRead);
        // A table with no open bill or booking is free.
        if (t.numberRead) t.status = now.value(t.tableNo.trimmed(), kFree);
        tables.push_back(std::move(t));
    }
    return tables;
}

std::optional<QRgb> statusColour(int status) {
    // Status 0 is green, 1 red and 2 yellow; any other value gets no colour.
    switch (status) {
        case 0:
            return qRgb(0, 255, 0);
        case 1:
            return qRgb(255, 0, 0);
        case 2:
            return qRgb(255, 255, 0);
        default:
            return std::nullopt;
    }
}

}  // namespace restaurant
