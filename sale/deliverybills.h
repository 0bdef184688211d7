#pragma once
// Drivers of delivery bills: which bills a driver may be given.

#include <QString>
#include <cstdint>

namespace db {
class Connection;
class Value;
}  // namespace db

namespace sale {

// Gives the delivery in progress numbered `autoNo` to `driver`, in one
// statement seen by the other tills at once. False when no delivery in
// progress has that number: an open table, a closed bill or a mobile order
// with that number keeps its waiter.
bool giveDeliveryToDriver(db::Connection& pos, int64_t autoNo, const QString& driver);

// Closes the delivery in progress `id` when no other till is working on it
// (a till that is gone holds nothing). False when it is not a delivery in
// progress any more, or another till holds it.
bool closeDelivery(db::Connection& pos, const db::Value& id);

}  // namespace sale
