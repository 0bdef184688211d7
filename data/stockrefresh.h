#pragma once
// The till's item list copied again from the back office, as the main
// window's "Stock Refresh" (F10) and the cash invoice's "Refresh Stock
// list" run it, and the pieces the other refreshes share.

#include <QString>
#include <functional>

#include "platform/outcome.h"

class Tposmodule;

namespace refresh {

inline const QString kStockRefreshError = QStringLiteral("Stock Refresh Error!!");

// The items again from the back office and the settings' price increase
// on them, in one transaction: a failure keeps the previous items and is
// returned. Refused with an empty message (nothing to do) on a till that
// exports its sales (EXTYESNO "YES").
Outcome refreshStock(Tposmodule& m);

// A fresh attachment to the back office; failed with "No Connection To
// server <name> !!!!" when it cannot be reached.
Outcome reconnectServer(Tposmodule& m);

// The settings' OVERPRICE percent added to every item's prices (inside the
// caller's transaction when there is one). Throws db::Error.
void raisePrices(Tposmodule& m);

// Empties a table of the till and fills it with a batch move from the
// back office in one transaction; `also` runs inside it. Throws.
void replaceTable(Tposmodule& m, const QString& table, const QString& move,
                  const std::function<void()>& also = {});

}  // namespace refresh
