#include "sale/touchtotals.h"

#include <QDebug>
#include <algorithm>

#include "data/dataset.h"
#include "data/linearith.h"
#include "data/p_posmodule.h"
#include "platform/dialogs.h"
#include "sale/bill.h"

namespace sale {

LineSums sumLines(const std::vector<TouchLine>& lines, UnitsBy units) {
    LineSums s;
    const Money one = Money::fromInt(1);
    for (const TouchLine& l : lines) {
        const Money counted = units == UnitsBy::Qty ? l.qty : l.allQty;
        s.total += l.total;
        if (l.debitus != one) s.pointsTotal += l.total;
        if (l.yesno == QLatin1String("YES") && !l.total.isZero()) s.pointsQty += counted;
        s.allQty += counted;
        s.vat += l.vatAmount;
        ++s.lines;
    }
    return s;
}

BillTotals billTotals(const LineSums& sums, bool vatIncluded, Money billDiscount) {
    BillTotals b;
    b.vat = sums.vat;
    b.qty = sums.pointsQty;
    b.subtotal = vatIncluded ? sums.total - sums.vat : sums.total;
    b.totalPoint = sums.pointsTotal;
    b.total = b.subtotal + b.vat - billDiscount;
    return b;
}

std::vector<size_t> freeUnitLines(const std::vector<QtyPrice>& lines, int n) {
    std::vector<size_t> out;
    if (n <= 0) return out;
    Money units;
    for (const QtyPrice& l : lines) units += l.qty;
    const Money over = units - Money::fromInt(1);
    if (over < Money::fromInt(n)) return out;
    int64_t free = over.raw() / (Money::kScale * n);
    std::vector<size_t> order(lines.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        if (lines[a].qty != lines[b].qty) return lines[a].qty < lines[b].qty;
        return lines[a].price < lines[b].price;
    });
    const Money one = Money::fromInt(1);
    for (size_t i : order) {
        if (free < 1) break;
        if (lines[i].qty != one) continue;
        out.push_back(i);
        --free;
    }
    return out;
}

Money shownTotal(const LineSums& sums, bool vatIncluded) {
    return vatIncluded ? sums.total : sums.total + sums.vat;
}

namespace {

// Gives the free units of the bill's lines their price 0; true when a line
// changed.
bool applyFreeUnits(Tposmodule& m, Dataset& lines) {
    const int n = m.settingInt(QStringLiteral("FREEBYQTY"));
    if (n == 0 || !lines.isActive() || lines.isEmpty()) return false;
    const int qty = lines.fieldByName(QStringLiteral("QTY")).index();
    const int price = lines.fieldByName(QStringLiteral("PRICE")).index();
    const int id = lines.fieldByName(QStringLiteral("ID")).index();
    std::vector<QtyPrice> read;
    std::vector<db::Value> ids;
    for (int row = 0; row < lines.recordCount(); ++row) {
        read.push_back({lines.valueAt(row, qty).toMoney(), lines.valueAt(row, price).toMoney()});
        ids.push_back(lines.valueAt(row, id));
    }
    bool changed = false;
    for (size_t i : freeUnitLines(read, n)) {
        if (read[i].price.isZero()) continue;
        if (!lines.locate(QStringLiteral("ID"), ids[i])) continue;
        BillLine line(lines);
        line.edit();
        line.setPrice(Money());
        line.post();
        changed = true;
    }
    return changed;
}

}  // namespace

std::vector<TouchLine> readTouchLines(Dataset& lines) {
    std::vector<TouchLine> out;
    if (!lines.isActive()) return out;
    const int total = lines.fieldByName(QStringLiteral("TOTAL")).index();
    const int vat = lines.fieldByName(QStringLiteral("VATAMOUNT")).index();
    const int allQty = lines.fieldByName(QStringLiteral("ALLQTY")).index();
    const int debitus = lines.fieldByName(QStringLiteral("DEBITUS")).index();
    const int yesno = lines.fieldByName(QStringLiteral("YESNO")).index();
    const int qty = lines.fieldByName(QStringLiteral("QTY")).index();
    const int n = lines.recordCount();
    out.reserve(size_t(n));
    // Read in place: the cursor does not move, so the list does not scroll.
    for (int row = 0; row < n; ++row) {
        out.push_back({lines.valueAt(row, total).toMoney(), lines.valueAt(row, vat).toMoney(),
                       lines.valueAt(row, allQty).toMoney(), lines.valueAt(row, debitus).toMoney(),
                       lines.valueAt(row, yesno).toString(), lines.valueAt(row, qty).toMoney()});
    }
    return out;
}

namespace {

// Every line worked out again (its quantity set again, so that the line
// arithmetic runs), but for a line carrying the rest of a discount given as
// an amount: its total, set to the cent so that the bill comes down by
// exactly that amount, stays.
void recomputeEveryLine(Tposmodule& m, Dataset& lines) {
    const LineSettings settings = lineSettings(m);
    for (lines.first(); !lines.eof(); lines.next()) {
        BillLine line(lines);
        const LineInputs in{line.qty(), line.pack(), line.price(), line.discount(), line.vat()};
        if (line.total() != computeLine(in, settings).total() &&
            standsForTotal(in, settings, line.total(), line.allQty()))
            continue;
        line.edit();
        line.setQty(line.qty());
        line.post();
    }
}

}  // namespace

TouchTotals RzDBGrid1Exit(Tposmodule& m, const TotalsOptions& options) {
    TouchTotals t;
    Dataset& lines = *m.items;
    Dataset& bills = *m.CURRFAC;
    db::Value currentLine;
    try {
        if (lines.isActive() && lines.isEditing()) lines.post();
        if (lines.isActive() && !lines.isEmpty()) currentLine = BillLine(lines).id();
        if (options.freeUnits) applyFreeUnits(m, lines);
        if (options.recomputeLines && lines.isActive()) recomputeEveryLine(m, lines);
        t.sums = sumLines(readTouchLines(lines), options.units);
        Bill bill(bills);
        if (!bill.exists()) {
            t.ok = true;
            return t;
        }
        const bool ttc = m.setting(QStringLiteral("VATTYPE")) == QLatin1String("TTC");
        t.bill = billTotals(t.sums, ttc, bill.discount());

        Bill::Totals columns{t.bill.vat, t.bill.subtotal, t.bill.total, std::nullopt, std::nullopt};
        if (options.pointsAndQuantity) {
            columns.pointsQty = t.bill.qty;
            columns.pointsTotal = t.bill.totalPoint;
        }
        // Posting the bill re-reads the bills and the lines: skip it when
        // nothing would change and the bill is not being edited anyway.
        if (bill.isEditing() || bill.differsFrom(columns)) {
            bill.edit();
            bill.setTotals(columns);
            bill.post();
        }
        t.ok = true;
    } catch (const std::exception& e) {
        // A line or a bill that cannot be saved (a figure too large to be
        // held) is not kept half-changed: its edit is undone, and the
        // cashier is told.
        rollBack(lines);
        rollBack(bills);
        ui::show(Outcome::failed(QStringLiteral("The bill's totals could not be saved."), e));
    }
    // The bill's post reloads its lines: come back to the line the cashier
    // was working on, so that the next key acts on it.
    try {
        if (!currentLine.isNull() && lines.isActive() && !lines.isEmpty() && !lines.isEditing() &&
            BillLine(lines).id() != currentLine)
            lines.locate(QStringLiteral("ID"), currentLine);
    } catch (const std::exception& e) {
        qWarning() << "totals: the current line could not be found again:" << e.what();
    }
    return t;
}

}  // namespace sale
