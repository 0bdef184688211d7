#pragma once
// A driver's deliveries, without their window: the driver's bills, still
// unpaid (in delivery, "D") or paid (no longer in delivery), giving a bill
// to the driver by its number, taking it back, and closing the driver's
// deliveries once the money is back.
//
// Each change is one statement on one bill, seen by the other tills at
// once. Closing only ends the delivery (IACTIVE "False"); its payment
// belongs to the table bill screen.

#include <QString>
#include <optional>

#include "data/dataset.h"
#include "platform/outcome.h"

class Tposmodule;

namespace restaurant {

class DeliveryCheck {
public:
    explicit DeliveryCheck(Tposmodule& module);
    DeliveryCheck(const DeliveryCheck&) = delete;
    DeliveryCheck& operator=(const DeliveryCheck&) = delete;

    Tposmodule& m;
    Dataset Query1;  // the driver's bills
    QString driver;

    // "UnPaid" (false) or "Paid" (true); the list is read again.
    Outcome showPaid(bool paid);
    bool paidShown() const { return paid_; }
    Outcome open();
    void close();

    // The delivery in progress numbered `entry` goes to the driver; the list
    // stands on it. A text that is not a number finds nothing; a number that
    // is no delivery in progress (an open table, a closed bill) is refused
    // and changes nothing, and so is an entry without a driver.
    Outcome assign(const QString& entry);
    // "Uncheck": the bill on `row` (0-based) is no longer the driver's.
    Outcome uncheck(int row);
    // The current user may close deliveries here.
    bool mayClose() const;
    // Closes the delivery on `row`; refused when it is no longer in
    // delivery or another till is working on it.
    Outcome closeInvoice(int row);
    // Closes every listed delivery, each on its own; one that fails or is
    // refused leaves the others closed. Gives how many were closed in
    // `closed`.
    Outcome closeAll(int* closed = nullptr);

    // "Close Selected Invoice" / "Close All Invoices" with their question.
    void runCloseSelected(int row);
    void runCloseAll();

private:
    db::Value idAt(int row);
    Outcome closeBill(const db::Value& id);
    bool paid_ = false;
};

// "Driver Manager"'s choice of a driver: nothing when the picker is
// cancelled or answers without a name.
std::optional<QString> pickDriver();

}  // namespace restaurant
