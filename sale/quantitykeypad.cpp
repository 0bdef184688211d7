/*
 * Builds the two button columns that touch sale screens place beside their cards: a keypad of
 * digits with quantity and delete-line keys, and a column of gram keys. Both are frames whose
 * buttons come from one helper, so every key expands to share the column's height and never takes
 * keyboard focus. Each frame's applyScale sets its fixed width and button fonts from one factor,
 * and each constructor calls it with 1.0 as its last step.
 */
#include "sale/quantitykeypad.h"

#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/theme.h"

namespace touch {

namespace {

// NoFocus keeps a tap from pulling keyboard focus off the widget that holds it, and autoDefault
// off stops Enter in a dialog from pressing the key.
QPushButton* key(const QString& name, const QString& caption, QWidget* parent) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setFocusPolicy(Qt::NoFocus);
    b->setAutoDefault(false);
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    return b;
}

// A painted glyph for the keys without a caption: a keypad, or a back key
// with a cross.
QIcon glyph(bool keypad) {
    // Drawn at 40 by 40 on a transparent ground and shown at the 30 by 30 icon size the callers
    // set.
    QPixmap pm(40, 40);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(ui::theme::kBase, 3));
    if (keypad) {
        p.setBrush(ui::theme::kBase);
        // Nine dots of radius 3 in a 3 by 3 grid, centred at 9, 20 and 31 on each axis.
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) p.drawEllipse(QPointF(9 + c * 11, 9 + r * 11), 3, 3);
    } else {
        // A back-key outline: a point at (4,20) and a body from x 14 to 36 and y 8 to 32, with the
        // cross drawn inside the body.
        QPainterPath back;
        back.moveTo(4, 20);
        back.lineTo(14, 8);
        back.lineTo(36, 8);
        back.lineTo(36, 32);
        back.lineTo(14, 32);
        back.closeSubpath();
        p.setPen(QPen(ui::theme::kInk, 3));
        p.drawPath(back);
        p.drawLine(19, 14, 30, 26);
        p.drawLine(30, 14, 19, 26);
    }
    return QIcon(pm);
}

}  // namespace

QuantityKeypad::QuantityKeypad(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("keypad"));
    ui::theme::setLook(this, "keypad");
    auto* keys = new QVBoxLayout(this);
    keys->setContentsMargins(0, 0, 0, 0);
    keys->setSpacing(4);
    // The hidden key sits first in the layout; a hidden widget takes no room, so the digits share
    // the whole height.
    ten = key(QStringLiteral("RzBitBtn22"), QStringLiteral("10"), this);
    ten->hide();
    keys->addWidget(ten);
    const char* names[] = {"RzBitBtn5",  "RzBitBtn7",  "RzBitBtn9",  "RzBitBtn10", "RzBitBtn11",
                           "RzBitBtn12", "RzBitBtn13", "RzBitBtn14", "RzBitBtn15"};
    for (int n = 1; n <= 9; ++n) {
        // names[n - 1] gives digit 1 the name RzBitBtn5 and digit 9 the name RzBitBtn15.
        QPushButton* b = key(QString::fromLatin1(names[n - 1]), QString::number(n), this);
        digits << b;
        keys->addWidget(b, 1);
    }
    quantity = key(QStringLiteral("RzBitBtn2"), QString(), this);
    quantity->setIcon(glyph(true));
    quantity->setIconSize(QSize(30, 30));
    quantity->setToolTip(QStringLiteral("Quantity"));
    keys->addWidget(quantity, 1);
    deleteLine = key(QStringLiteral("RzBitBtn16"), QString(), this);
    deleteLine->setIcon(glyph(false));
    deleteLine->setIconSize(QSize(30, 30));
    deleteLine->setToolTip(QStringLiteral("Delete the line"));
    keys->addWidget(deleteLine, 1);
    applyScale(1.0);
}

void QuantityKeypad::applyScale(double k) {
    setFixedWidth(qRound(66 * k));
    // findChildren also reaches the hidden "10" key; at k = 1.5 the column is 99 wide with
    // 39-point fonts.
    for (QPushButton* b : findChildren<QPushButton*>()) b->setFont(ui::theme::font(qRound(26 * k), true));
}

QStringList GramKeys::touchCaptions() {
    return {QStringLiteral("050 g"), QStringLiteral("100 g"), QStringLiteral("200 g"),
            QStringLiteral("250 g"), QStringLiteral("300 g"), QStringLiteral("400 g"),
            QStringLiteral("500 g"), QStringLiteral("600 g"), QStringLiteral("700 g"),
            QStringLiteral("800 g")};
}

GramKeys::GramKeys(QWidget* parent, const QStringList& captions) : QFrame(parent) {
    setObjectName(QStringLiteral("RzPanel10"));
    ui::theme::setLook(this, "grams");
    auto* grams = new QVBoxLayout(this);
    grams->setContentsMargins(0, 0, 0, 0);
    grams->setSpacing(4);
    for (const QString& caption : captions) {
        const bool fifty = caption == QLatin1String("050 g") || caption == QLatin1String("50 g");
        // Every other key is named "gram" plus the caption's first three characters, so "250 g"
        // becomes "gram250".
        QPushButton* b = key(fifty ? QStringLiteral("RzBitBtn26") : QStringLiteral("gram") + caption.left(3),
                             caption, this);
        // The caption is the quantity the key sells: it stays as written.
        b->setProperty("translate", false);
        keys << b;
        grams->addWidget(b, 1);
    }
    applyScale(1.0);
}

void GramKeys::applyScale(double k) {
    setFixedWidth(qRound(66 * k));
    // Only the gram keys are resized here, at half the keypad's size: 13 points at 1.0 and 26 at
    // 2.0.
    for (QPushButton* b : keys) b->setFont(ui::theme::font(qRound(13 * k), true));
}

}  // namespace touch
