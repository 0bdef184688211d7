#include "restaurant/tablebill_launch.h"

#include "sale/linecommands.h"

namespace restaurant {

// Until the table bill screen is there, the board's commands that need it
// say so.
bool showTableBill(Tposmodule&, QWidget*, bool) {
    sale::notAvailable(QStringLiteral("Invoice"));
    return false;
}

void printTableBill(Tposmodule&, QWidget*) {
    sale::notAvailable(QStringLiteral("Print"));
}

}  // namespace restaurant
