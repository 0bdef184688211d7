/*
 * Draws the parts every bill card shares: the rounded ground, outlined in the theme's marker
 * colour when the card is selected, and a bold heading font made smaller one pixel at a time until
 * the text fits.
 */
#include "restaurant/cardpaint.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include "ui/theme.h"

namespace restaurant {

void paintCardGround(QPainter* p, const QRectF& card, const QColor& ground, bool selected, qreal radius) {
    QPainterPath path;
    path.addRoundedRect(card, radius, radius);
    p->fillPath(path, ground);
    if (selected) {
        p->setPen(QPen(ui::theme::kMarker, 3));
        p->drawPath(path);
    }
}

// The loop stops at smallestPx even when the text is still too wide. With 18 and 9, a heading that
// never fits is drawn at 9.
QFont headingFont(const QString& text, qreal width, int largestPx, int smallestPx) {
    QFont f = ui::theme::font(largestPx, true);
    for (int px = largestPx; px > smallestPx && QFontMetricsF(f).horizontalAdvance(text) > width; --px)
        f = ui::theme::font(px - 1, true);
    return f;
}

}  // namespace restaurant
