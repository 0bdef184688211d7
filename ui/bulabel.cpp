/*
 * Recolours a QLabel while the mouse is over it. Entering saves the application's tooltip colour
 * and the font colour, then puts in hintColor_ and colorOnEnter_; leaving puts the saved colours
 * back. inside_ keeps a second enter from saving twice, and a leave without an enter from
 * restoring anything. The font colour is the label palette's WindowText. The tooltip colour is the
 * ToolTipBase and Window roles of QToolTip's palette. changeEvent turns style and palette changes
 * into the Notify callbacks.
 */
#include "ui/bulabel.h"

#include <QApplication>
#include <QEvent>
#include <QToolTip>

TBULabel::TBULabel(QWidget* parent) : QLabel(parent) {
    init();
}

TBULabel::TBULabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
    init();
}

void TBULabel::init() {
    colorOnEnter_ = palette().color(QPalette::HighlightedText);
    hintColor_ = QToolTip::palette().color(QPalette::ToolTipBase);
    savedFontColor_ = fontColor();
}

QColor TBULabel::fontColor() const {
    return palette().color(QPalette::WindowText);
}

void TBULabel::setFontColor(const QColor& c) {
    // settingColor_ wraps setPalette so that changeEvent does not report the PaletteChange this
    // causes as a parent colour change.
    settingColor_ = true;
    QPalette p = palette();
    p.setColor(QPalette::WindowText, c);
    setPalette(p);
    settingColor_ = false;
}

QColor TBULabel::applicationHintColor() {
    return QToolTip::palette().color(QPalette::ToolTipBase);
}

void TBULabel::setApplicationHintColor(const QColor& c) {
    QPalette p = QToolTip::palette();
    p.setColor(QPalette::ToolTipBase, c);
    p.setColor(QPalette::Window, c);
    QToolTip::setPalette(p);
    // A tooltip on screen keeps the palette it was made with: recolour it.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->inherits("QTipLabel") && w->isVisible()) {
            QPalette tp = w->palette();
            tp.setColor(QPalette::ToolTipBase, c);
            tp.setColor(QPalette::Window, c);
            w->setPalette(tp);
        }
    }
}

void TBULabel::enterEvent(QEnterEvent* e) {
    QLabel::enterEvent(e);
    if (!inside_) {
        savedHintColor_ = applicationHintColor();
        setApplicationHintColor(hintColor_);
        if (colorChange_) {
            // The font colour is saved again at each entry, not only in init, so a colour set
            // while the mouse was outside is the one that leave puts back.
            savedFontColor_ = fontColor();
            setFontColor(colorOnEnter_);
        }
        inside_ = true;
    }
    if (OnMouseEnter) OnMouseEnter(this);
}

void TBULabel::leaveEvent(QEvent* e) {
    QLabel::leaveEvent(e);
    if (inside_) {
        setApplicationHintColor(savedHintColor_);
        if (colorChange_) setFontColor(savedFontColor_);
        inside_ = false;
    }
    if (OnMouseLeave) OnMouseLeave(this);
}

void TBULabel::changeEvent(QEvent* e) {
    QLabel::changeEvent(e);
    if (e->type() == QEvent::StyleChange) {
        if (OnCtl3DChanged) OnCtl3DChanged(this);
    } else if (e->type() == QEvent::PaletteChange && !settingColor_) {
        if (OnParentColorChange) OnParentColorChange(this);
    }
}
