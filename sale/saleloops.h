#pragma once
// What the main window's sale launchers run around a sale screen: the bill
// it shows, and what becomes of that bill when the screen ends.

#include <functional>

class Tposmodule;

namespace sale {

// The cash invoice loop: shows the cash invoice screen (`showScreen`, true
// when the showing closed its bill) for one cash bill after the other,
// taking up a waiting one first. A closed bill leaves the open bills, and
// the next bill is shown. A showing that ends any other way (no lines, an
// error, a signal, Escape) ends the loop: a bill with lines stays open,
// parked for the next time, one without lines goes. Every closed bill
// without lines is deleted.
void runCashInvoiceLoop(Tposmodule& m, const std::function<bool()>& showScreen);

// The touch cash sale: starts a "Take Away" bill and shows the touch screen
// (`showScreen(multiPrice)`, true when it ends with OK); then saves the
// bill, or removes it when it has no lines. A bill that cannot be saved
// shows "Error To Save!!!". Without `multiPriceAllowed` (the tables
// board's "Cash Invoice") it is the touch screen whatever MILTIPRICE says.
void runTouchCash(Tposmodule& m, const std::function<bool(bool multiPrice)>& showScreen,
                  bool multiPriceAllowed = true);

}  // namespace sale
