#include "ui/marquee.h"

#include <QPainter>
#include <QTimer>

namespace ui {

Marquee::Marquee(QWidget* parent) : QLabel(parent) {
    setProperty("textOverflow", QStringLiteral("scroll"));  // its text moves through it
    auto* t = new QTimer(this);
    connect(t, &QTimer::timeout, this, [this] {
        offset_ += 2;
        update();
    });
    t->start(40);
}

void Marquee::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setPen(palette().color(QPalette::WindowText));
    // The text runs in its own lane, short of the fields that follow
    // the help (on its right, or on its left from right to left).
    QRect lane = rect();
    if (isRightToLeft())
        lane.setLeft(lane.left() + kGap);
    else
        lane.setRight(lane.right() - kGap);
    p.setClipRect(lane);
    // The text starts at the lane's start, leaves to the left and comes
    // back in from the right.
    const int w = fontMetrics().horizontalAdvance(text()) + 80;
    const int pos = offset_ % (w + lane.width());
    const int x = lane.left() + (pos <= w ? -pos : lane.width() - (pos - w));
    p.drawText(QRect(x, 0, w, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
}

}  // namespace ui
