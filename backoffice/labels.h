#pragma once
// The label list of the barcode-label printing and the label rows a print
// reads: one row of the data module's `sttmp` per printed label.

#include <QString>

#include "platform/outcome.h"

class Dataset;
class Tposmodule;

namespace labels {

// The fields of the list `mitems`: item and barcode (text 20), qty (labels
// to print) and pack (whole numbers).
void defineListFields(Dataset& mitems);

// Adds a list row for the item whose code (or barcode 1 to 4) is `code`,
// found through the data module's item query `stock`: its own code is
// printed, pack 1, one label. Done without a row when nothing is found.
Outcome addByItemCode(Tposmodule& m, Dataset& mitems, const QString& code);
// Adds a list row for an extra barcode of the data module's `barcodes`:
// that barcode is printed, with its item and pack, one label.
Outcome addByBarcode(Tposmodule& m, Dataset& mitems, const QString& barcode);

// Empties the label rows, then adds `blanks` blank labels (quantity 0) and,
// for each list row in order, `qty` labels of it; the rows end sorted by
// ID (the order they were added) on the last one.
void buildLabelRows(Tposmodule& m, Dataset& mitems, int blanks = 0);
void emptyLabelRows(Tposmodule& m);

// The answer of the "Leave" question as a whole number of blank labels:
// an empty answer (the box cancelled) is 0; anything else that is not a
// whole number is refused with the conversion message.
Outcome blankLabels(const QString& answer, int* blanks);

}  // namespace labels
