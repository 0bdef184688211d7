#pragma once
// The table bill screen on the current delivery bill. A new delivery shows
// it without "Close Table" and "Close Credit": it is closed once the driver
// is back.

#include <QString>

#include "platform/windowtexts.h"

class QWidget;
class Tposmodule;

namespace restaurant {

// Whether the table bill screen is open, on a table's bill or a delivery's.
// It is the one window for such a bill and works on the data module's bills
// and lines (a table's not yet sent among them): a new delivery, which
// needs both, is refused while it is open.
bool billScreenOpen();
inline const QString kCloseTheBillFirst =
    platform::windowText("Close the table's bill before starting a delivery.");

// True when the screen returned OK.
bool showDeliveryBill(Tposmodule& m, QWidget* parent, bool newDelivery);

}  // namespace restaurant
