#pragma once
// The multi-price screen's own commands, beside the line commands the
// touch screens share: leaving the screen, a customer who makes the bill a
// delivery order, a new delivery bill, and the cash dialog that only shows
// the change.

#include <QString>

#include "platform/windowtexts.h"

class Tposmodule;

namespace sale {

class TouchSession;

inline const QString kInvoiceNotEmpty = platform::windowText("The Invoice Not Empty!!!");
inline const QString kHelpDeskCaption = platform::windowText("Help Desk");

// "Exit": allowed on a bill without lines or on a delivery bill; otherwise
// "The Invoice Not Empty!!!" is shown.
bool mayLeaveMultiPrice(TouchSession& s);

// "Info :Tel ,Name": the customer window; the chosen customer goes on the
// bill, which becomes a "Delivery" bill in state "D".
bool deliveryCustomer(TouchSession& s);

// "New": a further "Delivery" bill, also beside a bill without lines.
bool newDeliveryBill(TouchSession& s);

// "Cash In": the tender dialog, to work out the change; nothing is closed
// or printed whatever is pressed.
void showChange(TouchSession& s);

// The price level box's text as a level: "1" to "3", else 0 (no level
// price: the item's POSPRICE1).
int priceLevelOf(const QString& box);

}  // namespace sale
