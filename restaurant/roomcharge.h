#pragma once
// Charging a table's bill to a hotel guest's room: the guest staying in
// the room is found in the back office, and one charge row is written to
// the back office's CUSTINVOICE, where the hotel side bills it to the
// guest. The table bill then closes on the fixed room account
// (sale::closeTableToRoom).

#include <QDate>
#include <QString>
#include <optional>

#include "data/db/value.h"
#include "data/money.h"
#include "platform/outcome.h"
#include "platform/windowtexts.h"

class Tposmodule;
namespace db {
class Connection;
}

namespace restaurant {

inline const QString kWrongRoom = platform::windowText("Wrong Room number!!!");

struct RoomGuest {
    int64_t cid = 0;
    QString cname;
    int64_t rno = 0;
};

// The guest of the room `room` (MID 2) in the back office; nothing when
// the room has none. Throws when the back office cannot be read.
std::optional<RoomGuest> findRoomGuest(db::Connection& server, const QString& room);

// What the charge row takes from the till's bill.
struct RoomBill {
    db::Value id;      // ID: the bill's identity in the till's own database
    db::Value autoNo;  // AUTONO
    Money total;       // TOTAL
    QString owner;     // USER_
    Money lineVat;     // VAT rate of the current line
    Money secondCurrencyRate;
};
// The current bill and line of the data module, as the charge reads them.
RoomBill currentRoomBill(Tposmodule& m);

// One charge row for `bill` to `guest`, numbered from NEXTR, written in one
// transaction with the counter: a row that is not written leaves the
// counter as it was, and two tills never take the same number (a till that
// holds the counter is waited for a few seconds, then the cashier is told).
// The till's own database `pos` remembers which row each bill wrote: a bill
// charged already (its closing run again after a failure) is not charged a
// second time, and when the room differs the existing row is moved to the
// new guest. Bills of other tills with the same number are other bills. A
// second-currency rate of 0 is refused.
Outcome writeRoomCharge(db::Connection& server, db::Connection& pos, const RoomGuest& guest,
                        const RoomBill& bill, const QDate& today = QDate::currentDate());

// "Ok" of the room dialog: the room's guest found and the charge written.
// Refused with "Wrong Room number!!!" when the room has no guest.
struct RoomChargeResult {
    Outcome outcome;
    std::optional<RoomGuest> guest;
};
RoomChargeResult chargeRoom(Tposmodule& m, const QString& room);

}  // namespace restaurant
