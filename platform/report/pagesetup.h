#pragma once
// The preview's page setup: the paper sizes it offers and the page a choice
// of paper, orientation and margins gives. The report is laid out again on
// the new page (Report::setPageSetup).

#include <QMarginsF>
#include <QString>
#include <optional>
#include <vector>

#include "platform/report/template.h"

namespace report {

struct PaperSize {
    QString name;                  // "A4", "Roll 80 mm"
    double width = 0, height = 0;  // mm, portrait; height 0: a roll as long as its content
};

// The sizes the templates know, sheets first, then rolls.
const std::vector<PaperSize>& paperSizes();

// The name of the paper `page` is on, in either orientation; "" for a size
// of its own.
QString paperOf(const PageSetup& page);
bool isLandscape(const PageSetup& page);

// The margins a roll takes: a receipt printer prints nearly to its paper's
// edges, and on a narrow roll every millimetre counts.
QMarginsF rollMargins();
// The margins the page setup offers when `paper` is chosen for `current`:
// the current page's own while the paper stays of its kind (a sheet for a
// sheet, a roll for a roll), rollMargins() for a roll in place of a sheet,
// and 10 mm all round for a sheet in place of a roll.
QMarginsF marginsFor(const PageSetup& current, const QString& paper);

// The page on `paper` (a name from paperSizes(), or "" to keep the page's
// own size) turned as asked, with the margins (mm: left, top, right,
// bottom). A roll has no orientation. Nothing when the margins leave less
// than 10 mm to print on.
std::optional<PageSetup> choosePage(const PageSetup& current, const QString& paper, bool landscape,
                                    const QMarginsF& margins);

}  // namespace report
