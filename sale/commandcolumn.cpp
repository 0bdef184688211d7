/*
 * Lays out named push buttons in a box layout, top to bottom or left to right, and keeps each
 * caption at the largest font that still fits its button. add() gives every button its full pixel
 * size in the "fitPixels" property and makes the column its event filter, so each resize runs
 * fitCaption, which steps the size down until every caption line fits. applyScale resets the
 * column's fixed width or height and each button's full size, then refits at once.
 */
#include "sale/commandcolumn.h"

#include <QBoxLayout>
#include <QEvent>
#include <QFontMetrics>
#include <QPushButton>

#include "ui/theme.h"

namespace touch {

namespace {

// Dynamic property holding the unshrunk pixel size a button may grow back to; a value of 0 or none
// turns fitting off for that button.
const char* const kFitPixels = "fitPixels";
constexpr int kPadding = 12;
// The loop stops here: at 9 pixels the caption is set whether it fits or not.
constexpr int kSmallest = 9;

// The lines of a caption as the button shows them ("&&" shows "&").
QStringList shownLines(QString caption) {
    // Escaped ampersands are parked on \x01 so removing the mnemonic "&" spares them: "&Cash &&
    // Card" shows "Cash & Card".
    caption.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    caption.remove(u'&');
    caption.replace(u'\x01', u'&');
    return caption.split(u'\n');
}

// The largest font up to the button's own size at which every line of its
// caption fits its width and all lines its height: a narrow screen shrinks
// the caption instead of cutting it.
void fitCaption(QPushButton* b) {
    const int most = b->property(kFitPixels).toInt();
    if (most <= 0) return;
    QFont f = b->font();
    const QStringList lines = shownLines(b->text());
    // The room is the button less 12 pixels of width and 4 (12 / 3) of height.
    const QSize room = b->size() - QSize(kPadding, kPadding / 3);
    const auto fits = [&](const QFontMetrics& fm) {
        if (fm.height() * int(lines.size()) > room.height()) return false;
        for (const QString& line : lines)
            if (fm.horizontalAdvance(line) > room.width()) return false;
        return true;
    };
    int px = most;
    // With a full size of 13 the sizes 13, 12, 11 and 10 are tried in turn; if none fits, px ends
    // at 9.
    for (; px > kSmallest; --px) {
        f.setPixelSize(px);
        if (fits(QFontMetrics(f))) break;
    }
    f.setPixelSize(px);
    // The font is set only when it differs from the button's current one.
    if (f != b->font()) b->setFont(f);
}

}  // namespace

CommandColumn::CommandColumn(QWidget* parent, Qt::Orientation orientation)
    : QFrame(parent), orientation_(orientation) {
    setObjectName(QStringLiteral("commands"));
    ui::theme::setLook(this, "commands");
    box_ =
        new QBoxLayout(orientation == Qt::Vertical ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight, this);
    box_->setContentsMargins(0, 0, 0, 0);
    box_->setSpacing(4);
    // Sets the fixed width of 110 or height of 52 before any button exists, so the loop finds
    // none.
    applyScale(1.0);
}

QPushButton* CommandColumn::add(const char* name, const QString& caption, int stretch) {
    auto* b = new QPushButton(caption, this);
    b->setObjectName(QString::fromLatin1(name));
    b->setFocusPolicy(Qt::NoFocus);
    b->setAutoDefault(false);
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    b->setFont(ui::theme::font(13, true));
    // The caption's width does not hold the button's width: it shrinks.
    b->setMinimumWidth(1);
    // The font just set is the full size the caption may grow back to.
    b->setProperty(kFitPixels, b->font().pixelSize());
    b->installEventFilter(this);
    box_->addWidget(b, stretch);
    return b;
}

bool CommandColumn::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize)
        if (auto* b = qobject_cast<QPushButton*>(watched)) fitCaption(b);
    return QFrame::eventFilter(watched, event);
}

void CommandColumn::applyScale(double k) {
    if (orientation_ == Qt::Vertical)
        setFixedWidth(qRound(110 * k));
    else
        setFixedHeight(qRound(52 * k));
    for (QPushButton* b : findChildren<QPushButton*>()) {
        // Laid across, every button is 18 pixels; in a column "RzBitBtn6" is 20 and the others 13,
        // all scaled: k = 1.5 makes 13 into 20 (19.5 rounded).
        const int pixels = orientation_ == Qt::Horizontal                  ? 18
                           : b->objectName() == QLatin1String("RzBitBtn6") ? 20
                                                                           : 13;
        b->setFont(ui::theme::font(qRound(pixels * k), true));
        // Stored before fitting so a later, larger resize can grow the caption back to the scaled
        // size.
        b->setProperty(kFitPixels, b->font().pixelSize());
        fitCaption(b);
    }
}

}  // namespace touch
