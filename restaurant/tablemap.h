#pragma once
// The tables of the dining room as the map draws them: each row of
// RESTTABLES (kept up to date outside the till) with its place, its size,
// its number and its status. Reading them changes nothing.

#include <QColor>
#include <QRect>
#include <QString>
#include <optional>
#include <vector>

namespace db {
class Connection;
}

namespace restaurant {

struct MapTable {
    QString tableNo;            // as stored
    int number = 0;             // drawn on the table; 0 when the text is no whole number
    bool numberRead = true;     // the text read as a whole number
    QRect place;                // left, top, width, height in the map area
    std::optional<int> status;  // of the first status row for this number; nothing when none
};

// Every table in the order the database gives them.
std::vector<MapTable> readTableMap(db::Connection& pos);

// The colour of a status: 0 lime, 1 red, 2 yellow; nothing for any other.
std::optional<QRgb> statusColour(int status);

}  // namespace restaurant
