#pragma once
// What the restaurant's bill cards share when they are drawn: the rounded
// ground in the card's colour with the outline of the chosen card, and a
// bold heading as large as the card's width allows.

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>

class QPainter;

namespace restaurant {

void paintCardGround(QPainter* p, const QRectF& card, const QColor& ground, bool selected, qreal radius);

// The bold theme font from `largestPx` down to `smallestPx` at which `text`
// fits `width`: a number is never cut.
QFont headingFont(const QString& text, qreal width, int largestPx, int smallestPx);

}  // namespace restaurant
