/*
 * Keeps an amount label's figure whole. Each new text, each new pixel range and each resize refits
 * the font through theme::fitText between the largest and smallest pixel sizes. The minimum size
 * hint asks the layout for the width the text needs at the smallest size.
 */
#include "ui/figurelabel.h"

#include "ui/theme.h"

namespace ui {

FigureLabel::FigureLabel(QWidget* parent) : QLabel(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void FigureLabel::setText(const QString& text) {
    // An unchanged text returns early, skipping both the refit and the layout pass.
    if (text == QLabel::text()) return;
    QLabel::setText(text);
    refit();
    updateGeometry();
}

void FigureLabel::setPixelRange(int largest, int smallest) {
    largest_ = largest;
    // The smallest size is capped at the largest, so setPixelRange(10, 14) keeps 10 for both.
    smallest_ = std::min(smallest, largest);
    refit();
}

QSize FigureLabel::minimumSizeHint() const {
    // At the smallest size the whole figure still needs its width.
    QFont f = font();
    f.setPixelSize(smallest_);
    const QMargins m = contentsMargins();
    const int w = QFontMetrics(f).horizontalAdvance(text()) + m.left() + m.right() + 2 * margin() + 2;
    return {w, QLabel::minimumSizeHint().height()};
}

void FigureLabel::resizeEvent(QResizeEvent* e) {
    QLabel::resizeEvent(e);
    refit();
}

void FigureLabel::refit() {
    theme::fitText(this, largest_, smallest_);
}

}  // namespace ui
