#pragma once
// Sales for a demo till, so that the control panel, the cube and the day's
// reports have something to show: the bills of the working day with their
// lines (closed ones, an open table, a bill worth nothing, a return and
// discounts) and weeks of closed days in the history of sold lines.

#include <QDate>

namespace db {
class Connection;
}

namespace demo {

// Adds the day's bills (dated `today`) and `days` closed days before it to
// the POS database, using the demo till's items. Throws db::Error.
void addDemoSales(db::Connection& pos, const QDate& today, int days = 60);

}  // namespace demo
