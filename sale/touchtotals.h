#pragma once
// The bill totals of the touch sale screens: after every change of a bill
// or of one of its lines, the lines are summed into the bill's VAT, QTY,
// SUBTOTAL, TOTALPOINT and TOTAL. Each line's own TOTAL, VATAMOUNT and
// ALLQTY come from the data module's line arithmetic.

#include <QString>
#include <vector>

#include "data/money.h"

class Dataset;
class Tposmodule;

namespace sale {

// What the totals read of one line.
struct TouchLine {
    Money total, vatAmount, allQty, debitus;
    QString yesno;
    Money qty;  // QTY: the line's quantity without its pack
};

// Which quantity of a line the bill's units count: ALLQTY (quantity times
// pack, the touch screens) or QTY (packs as sold, the cash invoice).
enum class UnitsBy { AllQty, Qty };

struct LineSums {
    Money total;        // S: every line's TOTAL
    Money pointsTotal;  // P: TOTAL of the lines whose DEBITUS is not 1
    Money pointsQty;    // Q: units of the "YES" lines whose TOTAL is not 0
    Money allQty;       // A: every line's units (the screen's quantity label)
    Money vat;          // V: every line's VATAMOUNT
    int lines = 0;
};
LineSums sumLines(const std::vector<TouchLine>& lines, UnitsBy units = UnitsBy::AllQty);
// What the totals read of every line of `lines`, without moving its cursor.
std::vector<TouchLine> readTouchLines(Dataset& lines);

// The bill's columns from the sums. With prices including VAT ("TTC") the
// subtotal is the net, S - V, and the total S - DISCOUNT; otherwise the
// subtotal is S and the VAT is added on top.
struct BillTotals {
    Money vat, qty, subtotal, totalPoint, total;
};
BillTotals billTotals(const LineSums& sums, bool vatIncluded, Money billDiscount);

// Free units: every N units of the bill after the first, one single unit
// (a line of quantity exactly 1) is free, the cheapest single units first
// (lines ordered by quantity, then price). Gives the indices into `lines` of
// the lines whose price is 0 after the rule; a line already at price 0
// keeps its free unit. Nothing when N is 0 or the units are too few.
struct QtyPrice {
    Money qty, price;
};
std::vector<size_t> freeUnitLines(const std::vector<QtyPrice>& lines, int n);

// The bill's amount as the cash screen shows it: the lines' totals, plus
// their VAT unless prices include it ("TTC").
Money shownTotal(const LineSums& sums, bool vatIncluded);

struct TotalsOptions {
    // The touch cash screen also writes the bill's QTY and TOTALPOINT (the
    // points counts); the item-menu and multi-price screens leave them.
    bool pointsAndQuantity = true;
    // The cash invoice gives free units by the settings' FREEBYQTY.
    bool freeUnits = false;
    // What the bill's QTY and the quantity label count.
    UnitsBy units = UnitsBy::AllQty;
    // The table bill recomputes every line first (its quantity set again,
    // so the line arithmetic runs), for lines written by other screens.
    bool recomputeLines = false;

    static TotalsOptions tableBill() {
        TotalsOptions o;
        o.pointsAndQuantity = false;
        o.recomputeLines = true;
        return o;
    }
};

struct TouchTotals {
    LineSums sums;
    BillTotals bill;
    bool ok = false;  // false when something failed (the bill stays as far as it got)
};

// The totals routine: posts a line being edited, sums the lines of the
// current bill and posts the bill with its new totals. The line that was
// current stays current. Errors are caught and logged, never thrown.
TouchTotals RzDBGrid1Exit(Tposmodule& m, const TotalsOptions& options = {});

}  // namespace sale
