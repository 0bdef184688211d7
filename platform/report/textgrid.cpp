#include "platform/report/textgrid.h"

#include <algorithm>

namespace report {

namespace {

// On the report as designed: a report shrunk to its paper's width keeps its
// rows and columns, so these shrink with it.
constexpr double kSameLineMm = 1.0;    // tops closer than this share a row
constexpr double kSameColumnMm = 1.0;  // anchors closer than this share a column

std::vector<GridCell> textsOf(const PreparedPage& page) {
    std::vector<GridCell> cells;
    for (const DrawOp& op : page.ops)
        if (op.kind == DrawOp::Kind::Text && !op.text.trimmed().isEmpty())
            cells.push_back(GridCell{0, op.rect, op.flags, op.text});
    std::stable_sort(cells.begin(), cells.end(), [](const GridCell& a, const GridCell& b) {
        return a.rect.top() != b.rect.top() ? a.rect.top() < b.rect.top() : a.rect.left() < b.rect.left();
    });
    return cells;
}

}  // namespace

bool GridCell::rightAnchored() const {
    // A right-to-left text set to the right starts there: it belongs with
    // the left-to-right texts of its box (a column of names in two scripts).
    return (flags & Qt::AlignRight) && !text.isRightToLeft();
}

TextGrid textGrid(const PreparedReport& report) {
    TextGrid grid;
    const double shrunk = report.scale > 0 && report.scale < 1 ? report.scale : 1;
    const double sameLine = kSameLineMm * shrunk, sameColumn = kSameColumnMm * shrunk;
    std::vector<double> anchors;
    for (int p = 0; p < int(report.pages.size()); ++p) {
        for (GridCell& c : textsOf(report.pages[size_t(p)])) {
            anchors.push_back(c.anchor());
            if (grid.rows.empty() || grid.rows.back().page != p ||
                c.rect.top() > grid.rows.back().top + sameLine)
                grid.rows.push_back(GridRow{p, c.rect.top(), {}});
            grid.rows.back().cells.push_back(std::move(c));
        }
    }
    // Columns: the anchors of all texts, those within sameColumn of the
    // first of a run taken as one.
    std::sort(anchors.begin(), anchors.end());
    std::vector<double>& starts = grid.anchors;
    for (double x : anchors)
        if (starts.empty() || x > starts.back() + sameColumn) starts.push_back(x);
    grid.columns = int(starts.size());
    for (GridRow& row : grid.rows) {
        for (GridCell& c : row.cells)
            c.column = int(std::upper_bound(starts.begin(), starts.end(), c.anchor()) - starts.begin()) - 1;
        std::stable_sort(row.cells.begin(), row.cells.end(), [](const GridCell& a, const GridCell& b) {
            return a.column != b.column ? a.column < b.column : a.rect.left() < b.rect.left();
        });
    }
    return grid;
}

std::vector<TextHit> findText(const PreparedReport& report, const QString& needle) {
    std::vector<TextHit> hits;
    if (needle.isEmpty()) return hits;
    for (const GridRow& row : textGrid(report).rows)
        for (const GridCell& c : row.cells)
            if (c.text.contains(needle, Qt::CaseInsensitive)) hits.push_back(TextHit{row.page, c.rect});
    return hits;
}

}  // namespace report
