#pragma once
// The label layout of the three-column A4 sheet: the layout the label
// printing window starts with and edits in its designer.

#include <QString>

namespace labels {

// Three columns of 69.639 x 34.925 mm labels on A4 (margins: top 9.16 mm,
// bottom 4.446 mm, left and right 0.541 mm): the item's description
// (8 points, wrapped), its price "###0.00 L.L." and a Code 128 barcode of the
// label's code, centred.
QString sheetLayoutText();

}  // namespace labels
