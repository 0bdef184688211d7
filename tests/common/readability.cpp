/*
 * Grabs the window as one picture. For each visible label or button with text, it measures how far
 * the most distinct colour in that control's area stands out from the commonest colour there.
 * Controls below the threshold are listed with their name, text and ratio.
 */
#include "readability.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QWidget>

#include "ui/theme.h"

namespace {

// The best contrast of any colour of `area` against its commonest colour.
double textContrast(const QImage& shot, const QRect& area) {
    // Counts every pixel colour in the area; the commonest colour is taken as the ground.
    QHash<QRgb, int> count;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) ++count[shot.pixel(x, y)];
    QRgb ground = 0;
    int most = -1;
    for (auto it = count.cbegin(); it != count.cend(); ++it)
        if (it.value() > most) {
            most = it.value();
            ground = it.key();
        }
    // Starts at 1, the lowest possible contrast ratio, so an area of a single colour yields 1.
    double best = 1;
    for (auto it = count.cbegin(); it != count.cend(); ++it)
        best = std::max(best, ui::theme::contrast(QColor(it.key()), QColor(ground)));
    return best;
}

}  // namespace

QStringList unreadableTexts(QWidget* top, double least) {
    // Pending layout and paint events run first so that the grab shows the window as it is now.
    QCoreApplication::processEvents();
    const QImage shot = top->grab().toImage();
    QStringList bad;
    for (QWidget* w : top->findChildren<QWidget*>()) {
        // Skips hidden widgets and widgets in another window, whose pixels are not in this
        // picture.
        if (!w->isVisibleTo(top) || !w->isVisible() || w->window() != top->window()) continue;
        QString text;
        int inset = 0;
        if (auto* l = qobject_cast<QLabel*>(w)) {
            if (!l->pixmap().isNull()) continue;
            text = l->text();
        } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
            text = b->text();
            // Inside the frame: a button's border is not its text.
            inset = std::min(5, b->height() / 4);
        } else {
            continue;
        }
        if (text.trimmed().isEmpty()) continue;
        const QRect area = QRect(w->mapTo(top, QPoint(0, 0)), w->size())
                               .adjusted(inset, inset, -inset, -inset)
                               .intersected(shot.rect());
        if (area.isEmpty()) continue;
        const double ratio = textContrast(shot, area);
        if (ratio < least)
            bad << QStringLiteral("%1 \"%2\" %3")
                       .arg(w->objectName(), text.simplified())
                       .arg(ratio, 0, 'f', 1);
    }
    return bad;
}
