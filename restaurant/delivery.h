#pragma once
// The delivery orders of the tables board, without its window: the
// delivery cards, the board's delivery view, taking a new delivery for a
// customer and opening a delivery on the table bill screen.
//
// A delivery is a bill in state "D" on the table "Delivery", made for a
// customer. Like a table it is claimed for this till while its table bill
// screen is open (sale::BillSession::claim); unlike a table its lines are
// written at once, never held in cached updates.

#include <QString>
#include <functional>
#include <optional>

#include "data/dataset.h"
#include "platform/outcome.h"
#include "restaurant/tables.h"
#include "sale/linecommands.h"
#include "sale/tablesession.h"

class Tposmodule;

namespace restaurant {

// The view switch's captions: the board shows the restaurant (the switch
// offers "Delivery") or the deliveries (it offers "Restaurent").
inline const QString kDeliveryCaption = QStringLiteral("Delivery");
inline const QString kRestaurantCaption = QStringLiteral("Restaurent");

// The colour of a delivery card: printed, or the base colour.
int deliveryCardColour(const QString& prn);

class DeliveryBoard {
public:
    DeliveryBoard(Tposmodule& module, TablesBoard& tables);
    DeliveryBoard(const DeliveryBoard&) = delete;
    DeliveryBoard& operator=(const DeliveryBoard&) = delete;

    Tposmodule& m;
    TablesBoard& tables;
    Dataset MYORDER;  // the delivery cards, by number

    Outcome openOrders();
    void closeOrders();

    // The delivery view: the count panel counts the deliveries instead of
    // the open tables (it is read again with the cards).
    void setDeliveryView(bool on);
    bool deliveryView() const { return deliveryView_; }

    // A new delivery for `customer`: claimed, current on the bills query,
    // its lines open and written at once.
    TablesBoard::Opened newDelivery(const sale::ChosenCustomer& customer);
    // The delivery `billId` opened again. Nothing is opened, and the outcome
    // is done, when it is no longer a delivery in progress (closed meanwhile
    // on another till).
    TablesBoard::Opened openDelivery(const db::Value& billId);

    // The row (0-based) of the card numbered `autoNo`; -1 when none.
    int rowOfNumber(int64_t autoNo);

    // --- the commands as the board runs them ------------------------------
    // The customer window: the customer chosen, nothing when cancelled.
    using PickCustomer = std::function<std::optional<sale::ChosenCustomer>()>;
    // The table bill screen: true when it returned OK.
    using ShowBill = std::function<bool()>;
    // "New Delivery": one delivery; in the delivery view the customer window
    // comes back after every delivery taken until it is cancelled. Gives
    // how many deliveries were taken.
    int runNewDelivery(const PickCustomer& pick, const ShowBill& show);
    // A tap on the delivery card on `row` (0-based).
    void runOpenCard(int row, const ShowBill& show);
    // "Delivery By No": the number from the input box, then as a card tap.
    void runByNumber(const ShowBill& show);
    // The entry of the input box as a delivery number: 0 when it is not a
    // whole number.
    static int64_t numberOf(const QString& entry);

private:
    Outcome openBills();
    void closeBills();
    void openLines();
    // After the table bill screen: the bill saved, removed when it has no
    // lines, let go; the cards read again.
    Outcome finish(const db::Value& billId);
    sale::TableSession session_;
    bool deliveryView_ = false;
};

}  // namespace restaurant
