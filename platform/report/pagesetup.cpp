#include "platform/report/pagesetup.h"

#include <cmath>
#include <utility>

namespace report {

namespace {

bool near(double a, double b) {
    return std::abs(a - b) < 0.5;
}

}  // namespace

const std::vector<PaperSize>& paperSizes() {
    static const std::vector<PaperSize> list = {
        {QStringLiteral("A4"), 210, 297},         {QStringLiteral("A5"), 148, 210},
        {QStringLiteral("Letter"), 215.9, 279.4}, {QStringLiteral("Legal"), 215.9, 355.6},
        {QStringLiteral("Roll 80 mm"), 80, 0},    {QStringLiteral("Roll 58 mm"), 58, 0},
    };
    return list;
}

QString paperOf(const PageSetup& page) {
    for (const PaperSize& p : paperSizes()) {
        if (p.height <= 0 || page.isRoll()) {
            if (p.height <= 0 && page.isRoll() && near(p.width, page.width)) return p.name;
            continue;
        }
        if ((near(p.width, page.width) && near(p.height, page.height)) ||
            (near(p.width, page.height) && near(p.height, page.width)))
            return p.name;
    }
    return QString();
}

QMarginsF rollMargins() {
    return QMarginsF(3, 3, 3, 3);
}

QMarginsF marginsFor(const PageSetup& current, const QString& paper) {
    bool roll = current.isRoll();
    for (const PaperSize& p : paperSizes())
        if (p.name == paper) roll = p.height <= 0;
    if (roll == current.isRoll()) return QMarginsF(current.left, current.top, current.right, current.bottom);
    return roll ? rollMargins() : QMarginsF(10, 10, 10, 10);
}

bool isLandscape(const PageSetup& page) {
    return !page.isRoll() && page.width > page.height;
}

std::optional<PageSetup> choosePage(const PageSetup& current, const QString& paper, bool landscape,
                                    const QMarginsF& margins) {
    PageSetup page = current;
    for (const PaperSize& p : paperSizes())
        if (p.name == paper) page.width = p.width, page.height = p.height;
    if (!page.isRoll() && (page.width > page.height) != landscape) std::swap(page.width, page.height);
    page.left = margins.left();
    page.top = margins.top();
    page.right = margins.right();
    page.bottom = margins.bottom();
    const bool room = page.left >= 0 && page.top >= 0 && page.right >= 0 && page.bottom >= 0 &&
                      page.printableWidth() >= 10 &&
                      (page.isRoll() || page.height - page.top - page.bottom >= 10);
    if (!room) return std::nullopt;
    return page;
}

}  // namespace report
