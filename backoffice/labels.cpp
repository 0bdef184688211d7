/*
 * Keeps the label list in the memory dataset `mitems` and turns it into the label rows of the data
 * module's `sttmp`, which a print reads. A lookup through `stock` or `barcodes` appends one list
 * row with qty 1 through appendRow. buildLabelRows empties `sttmp`, adds the blank rows and then
 * one row per label for each list row. The printing window calls buildLabelRows before each
 * preview and emptyLabelRows after it. blankLabels turns the typed answer into the number of blank
 * labels.
 */
#include "backoffice/labels.h"

#include <QDebug>
#include <algorithm>

#include "data/dataset.h"
#include "data/p_posmodule.h"

using db::Type;
using db::Value;

namespace labels {

namespace {

// Appends, fills and posts one list row. qty starts at 1, so each successful lookup adds exactly
// one label, which the user can raise in the grid.
void appendRow(Dataset& mitems, const QString& item, const QString& barcode, int pack) {
    mitems.append();
    mitems[QStringLiteral("item")].setValue(item);
    mitems[QStringLiteral("barcode")].setValue(barcode);
    mitems[QStringLiteral("pack")].setValue(pack);
    mitems[QStringLiteral("qty")].setValue(1);
    mitems.post();
}

}  // namespace

void defineListFields(Dataset& mitems) {
    mitems.setMemory();
    mitems.defineField(QStringLiteral("item"), Type::Text, 20);
    mitems.defineField(QStringLiteral("barcode"), Type::Text, 20);
    mitems.defineField(QStringLiteral("qty"), Type::Int);
    mitems.defineField(QStringLiteral("pack"), Type::Int);
}

Outcome addByItemCode(Tposmodule& m, Dataset& mitems, const QString& code) {
    return attempt(QStringLiteral("The item could not be looked up."), [&] {
        Dataset& stock = *m.stock;
        // The query is closed, given its new parameter and reopened, so it runs again with the
        // trimmed code. An empty result returns without a row and still counts as done.
        stock.close();
        stock.setParam(QStringLiteral("MYITEM"), code.trimmed());
        stock.open();
        if (stock.isEmpty()) return;
        const QString item = stock[QStringLiteral("ITEM")].asString();
        // The item code goes into both item and barcode, so the label prints the item's own code.
        appendRow(mitems, item, item, 1);
    });
}

Outcome addByBarcode(Tposmodule& m, Dataset& mitems, const QString& barcode) {
    return attempt(QStringLiteral("The barcode could not be looked up."), [&] {
        Dataset& bars = *m.barcodes;
        bars.close();
        bars.setParam(QStringLiteral("myitem"), barcode);
        bars.open();
        if (bars.isEmpty()) return;
        // A pack is a whole number of units on a label.
        const int pack = int(bars[QStringLiteral("PACK")].asMoney().roundToInt());
        // The barcode's item is stored as item and the barcode itself as the printed code;
        // LabelRowsSource later tells the two cases apart by whether they differ.
        appendRow(mitems, bars[QStringLiteral("ITEM")].asString(), bars[QStringLiteral("BARCODE")].asString(),
                  pack);
    });
}

void emptyLabelRows(Tposmodule& m) {
    Dataset& rows = *m.sttmp;
    // A row still being edited is cancelled first; the close then drops every row.
    if (rows.isEditing()) rows.cancel();
    rows.close();  // a memory table forgets its rows when closed
}

void buildLabelRows(Tposmodule& m, Dataset& mitems, int blanks) {
    Dataset& rows = *m.sttmp;
    emptyLabelRows(m);
    rows.open();
    // Blank labels come first, so they take the leading places on the sheet. Their quantity 0 is
    // what the layouts test (`QUANTITY <> 0`) to leave the label empty.
    for (int i = 0; i < blanks; ++i) {
        rows.append();
        rows[QStringLiteral("QUANTITY")].setValue(Money());
        rows.post();
    }
    // With the list closed, listRows is 0 and the -1 field indexes are never read.
    const int listRows = mitems.isActive() ? mitems.recordCount() : 0;
    const int fItem = mitems.isActive() ? mitems[QStringLiteral("item")].index() : -1;
    const int fBar = mitems.isActive() ? mitems[QStringLiteral("barcode")].index() : -1;
    const int fQty = mitems.isActive() ? mitems[QStringLiteral("qty")].index() : -1;
    const int fPack = mitems.isActive() ? mitems[QStringLiteral("pack")].index() : -1;
    for (int r = 0; r < listRows; ++r) {
        // Each list row gives qty label rows, and a qty of 0 or less gives none. Example: 3
        // blanks, then A with qty 2 and B with qty 1, give 6 rows: blank, blank, blank, A, A, B.
        const int64_t count = mitems.valueAt(r, fQty).toInt();
        for (int64_t n = 0; n < count; ++n) {
            rows.append();
            // The printed code goes to ITEM and the item code to CATEGORY; LabelRowsSource reads
            // them back under these names. PRICE1 stays zero here.
            rows[QStringLiteral("ITEM")].setValue(mitems.valueAt(r, fBar));
            rows[QStringLiteral("CATEGORY")].setValue(mitems.valueAt(r, fItem));
            rows[QStringLiteral("PACK")].setValue(Money::fromInt(mitems.valueAt(r, fPack).toInt()));
            rows[QStringLiteral("PRICE1")].setValue(Money());
            rows[QStringLiteral("QUANTITY")].setValue(Money::fromInt(1));
            rows.post();
        }
    }
    // Appended in ID order already: the last row is the current one.
    rows.last();
}

// Example: "" or "  " gives 0 and is done; " 12 " gives 12; "-3" gives 0 because it is clamped;
// "abc" is refused and leaves *blanks untouched.
Outcome blankLabels(const QString& answer, int* blanks) {
    const QString t = answer.trimmed();
    if (t.isEmpty()) {
        *blanks = 0;
        return Outcome::done();
    }
    bool ok = false;
    const int n = t.toInt(&ok);
    if (!ok) return Outcome::refused(QStringLiteral("'%1' is not a valid integer value").arg(answer));
    *blanks = std::max(0, n);
    return Outcome::done();
}

}  // namespace labels
