#pragma once
// The table bill screen on the current delivery bill. A new delivery shows
// it without "Close Table" and "Close Credit": it is closed once the driver
// is back.

class QWidget;
class Tposmodule;

namespace restaurant {

// True when the screen returned OK.
bool showDeliveryBill(Tposmodule& m, QWidget* parent, bool newDelivery);

}  // namespace restaurant
