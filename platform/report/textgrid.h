#pragma once
// The texts of a prepared report as a grid, for the exports that carry text
// rather than pictures (spreadsheet, CSV, plain text) and for finding text:
// texts whose tops lie within a millimetre form one row, and texts that
// are anchored within a millimetre of each other anywhere in the report
// share a column. A text is anchored where it is aligned: a right-aligned
// figure at the right edge of its box, any other text at its left edge, so
// that a total printed in a wider box than the figures above it still falls
// in their column. Those distances are the report's own: on a report shrunk
// to fit its paper they shrink with it.

#include <QRectF>
#include <QString>
#include <vector>

#include "platform/report/render.h"

namespace report {

struct GridCell {
    int column = 0;
    QRectF rect;  // mm on its page
    int flags = 0;
    QString text;
    bool rightAnchored() const;  // aligned to its box's right edge (see above)
    double anchor() const { return rightAnchored() ? rect.right() : rect.left(); }
};

struct GridRow {
    int page = 0;
    double top = 0;               // mm
    std::vector<GridCell> cells;  // by column, left to right
};

struct TextGrid {
    int columns = 0;
    std::vector<double> anchors;  // mm, of each column, ascending
    std::vector<GridRow> rows;    // page by page, top to bottom
};

TextGrid textGrid(const PreparedReport& report);

// Where a text occurs: the page (from 0) and the text's box on it.
struct TextHit {
    int page = 0;
    QRectF rect;
};

// Every text of the report holding `needle` (case ignored), in reading
// order; none for an empty needle.
std::vector<TextHit> findText(const PreparedReport& report, const QString& needle);

}  // namespace report
