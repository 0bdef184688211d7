#include "restaurant/tablemap.h"

#include <QColor>

#include "data/db/connection.h"

namespace restaurant {

std::vector<MapTable> readTableMap(db::Connection& pos) {
    std::vector<MapTable> tables;
    const db::Result rows = pos.query(QStringLiteral("SELECT * FROM resttables"));
    const int no = rows.indexOf(QStringLiteral("TABLENO")), left = rows.indexOf(QStringLiteral("LEFT_POS")),
              top = rows.indexOf(QStringLiteral("TOP_POS")), width = rows.indexOf(QStringLiteral("WIDTH")),
              height = rows.indexOf(QStringLiteral("HEIGHT"));
    auto statusOf = pos.prepare(QStringLiteral("SELECT mystatus FROM resttables WHERE tableno = ?"));
    for (const db::Row& row : rows.rows) {
        MapTable t;
        t.tableNo = row[size_t(no)].toString();
        t.place = QRect(int(row[size_t(left)].toInt()), int(row[size_t(top)].toInt()),
                        int(row[size_t(width)].toInt()), int(row[size_t(height)].toInt()));
        t.number = t.tableNo.trimmed().toInt(&t.numberRead);
        if (t.numberRead) {
            statusOf->bindAll({db::Value(t.tableNo)});
            statusOf->execute();
            if (statusOf->fetch() && !statusOf->value(0).isNull()) t.status = int(statusOf->value(0).toInt());
            statusOf->reset();
        }
        tables.push_back(std::move(t));
    }
    return tables;
}

std::optional<QRgb> statusColour(int status) {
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
