#pragma once
// The tables of the dining room as the map draws them: each row of
// RESTTABLES (its place and size kept outside the till) with its number and
// its status now, read from the bills: occupied (an open bill), booked, or
// free. Reading them changes nothing.

#include <QColor>
#include <QRect>
#include <QString>
#include <optional>
#include <vector>

namespace db {
class Connection;
}

namespace restaurant {

// A table's status on the map.
inline constexpr int kFree = 0;      // lime
inline constexpr int kOccupied = 1;  // red
inline constexpr int kBooked = 2;    // yellow

struct MapTable {
    QString tableNo;            // as stored
    int number = 0;             // drawn on the table; 0 when the text is no whole number
    bool numberRead = true;     // the text read as a whole number
    QRect place;                // left, top, width, height in the map area
    std::optional<int> status;  // from the bills of its number; nothing when the number is unreadable
};

// Every table in the order the database gives them.
std::vector<MapTable> readTableMap(db::Connection& pos);

// The colour of a status: 0 lime, 1 red, 2 yellow; nothing for any other.
std::optional<QRgb> statusColour(int status);

}  // namespace restaurant
