/*
 * Supplies the building blocks of the touch dialogs: pixel-sized fonts, window flags, a drawn card
 * picture and clear-key icon, large keys that take no focus, an OK and Cancel pair, and a number
 * pad. Because the keys never take the focus, an entry line edit keeps it while the keys feed it
 * through callbacks or EntryPad::press(). captionKey() names each key after its caption so that
 * findCaptionKey() can find it later, and typeThroughKeys() routes physical typing into the same
 * callback the keys use.
 */
#include "ui/touchkeys.h"

#include <QPainterPath>

#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

#include "ui/keypadrule.h"
#include "ui/theme.h"
#include "ui/windowguard.h"

namespace ui {

// The font is taken by value, so the caller's font is left unchanged.
QFont pixelFont(QFont base, int pixels, bool bold) {
    base.setPixelSize(pixels);
    base.setBold(bold);
    return base;
}

Qt::WindowFlags dialogFlags(bool caption, bool border, bool onTop) {
    Qt::WindowFlags f = Qt::Dialog;
    // A missing border wins over the caption flag: dialogFlags(true, false, x) gives a frameless
    // window.
    if (!border)
        f |= Qt::FramelessWindowHint;
    else if (!caption)
        f |= Qt::CustomizeWindowHint;  // a border, no title bar
    else
        f |= Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
    if (onTop) f |= Qt::WindowStaysOnTopHint;
    return f;
}

QPixmap cardPicture(const QColor& colour, const QString& mark) {
    QPixmap pix(150, 94);
    pix.fill(Qt::transparent);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(colour.darker(160), 2));
    p.setBrush(colour);
    p.drawRoundedRect(QRectF(2, 2, 146, 90), 10, 10);
    // The card is 150 by 94 pixels with a body inset by 2 pixels; the band across y 22 to 38 and
    // the small marker block are drawn over the body before the mark text.
    p.fillRect(QRectF(2, 22, 146, 16), theme::kDeep);
    p.setBrush(theme::kMarker);
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(QRectF(14, 48, 28, 20), 3, 3);
    p.setPen(theme::readableOn(colour));
    p.setFont(pixelFont(p.font(), 16, true));
    // The mark sits right-aligned in the lower right, in a colour chosen to stand out against the
    // card colour.
    p.drawText(QRectF(50, 44, 92, 40), Qt::AlignRight | Qt::AlignVCenter, mark);
    return pix;
}

QPushButton* touchKey(const QString& caption, QWidget* parent, QSize size) {
    auto* b = new QPushButton(caption, parent);
    b->setMinimumSize(size);
    // Expanding lets a grid stretch the keys beyond their minimum size.
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    b->setFocusPolicy(Qt::NoFocus);
    b->setAutoDefault(false);
    b->setFont(pixelFont(b->font(), 22, true));
    return b;
}

QHBoxLayout* AnswerButtons::row(bool right) const {
    auto* buttons = new QHBoxLayout;
    if (right) buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    return buttons;
}

AnswerButtons answerButtons(QDialog* dialog, const AnswerSpec& spec) {
    AnswerButtons b;
    b.ok = new QPushButton(spec.ok, dialog);
    b.ok->setObjectName(spec.okName);
    b.ok->setDefault(true);
    b.cancel = new QPushButton(QStringLiteral("Cancel"), dialog);
    b.cancel->setObjectName(spec.cancelName);
    b.cancel->setAutoDefault(false);
    ui::setEscapeButton(b.cancel);  // Escape and the close box mean Cancel
    for (QPushButton* button : {b.ok, b.cancel}) {
        button->setMinimumSize(spec.size);
        button->setFont(pixelFont(button->font(), spec.pixels, true));
        if (!spec.takesFocus) button->setFocusPolicy(Qt::NoFocus);
    }
    // With okAccepts false, OK is left unconnected so the caller can attach its own check.
    if (spec.okAccepts) QObject::connect(b.ok, &QPushButton::clicked, dialog, &QDialog::accept);
    QObject::connect(b.cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    return b;
}

QPushButton* captionKey(const QString& caption, QWidget* parent, QSize size,
                        const std::function<void(const QString&)>& press) {
    QPushButton* b = touchKey(caption, parent, size);
    // The "key " prefix is what findCaptionKey() searches for; two keys with the same caption
    // would share a name, and only one of them would be found.
    b->setObjectName(QStringLiteral("key ") + caption);
    // The parent is the connection context, so the connection ends when the parent is destroyed;
    // press and caption are copied into the lambda.
    QObject::connect(b, &QPushButton::clicked, parent, [press, caption] { press(caption); });
    return b;
}

QPushButton* findCaptionKey(const QWidget* parent, const QString& caption) {
    // findChild searches all descendants and returns null when none has the name.
    return parent->findChild<QPushButton*>(QStringLiteral("key ") + caption);
}

namespace {

class TypeThroughKeys : public QObject {
public:
    // Parented to the entry, so the filter is deleted along with it.
    TypeThroughKeys(QLineEdit* entry, const QString& typed, bool upperCase,
                    const std::function<void(const QString&)>& press)
        : QObject(entry), entry_(entry), typed_(typed), upperCase_(upperCase), press_(press) {}

    bool eventFilter(QObject* watched, QEvent* e) override {
        // Focus by Tab or on showing would select the whole entry.
        if (watched == entry_ && e->type() == QEvent::FocusIn)
            QTimer::singleShot(0, entry_, [entry = entry_] { entry->deselect(); });
        if (watched == entry_ && e->type() == QEvent::KeyPress) {
            QString t = static_cast<QKeyEvent*>(e)->text();
            if (upperCase_) t = t.toUpper();
            // Every single printable character is consumed here, listed or not, so only keys with
            // empty or unprintable text, such as Backspace, the arrows or Enter, reach the entry
            // itself; with upperCase, a typed 'a' reaches press as 'A' when 'A' is in typed.
            if (t.size() == 1 && t[0].isPrint()) {
                if (typed_.contains(t)) press_(t);
                return true;
            }
        }
        return QObject::eventFilter(watched, e);
    }

private:
    QLineEdit* entry_;
    QString typed_;
    bool upperCase_;
    std::function<void(const QString&)> press_;
};

}  // namespace

void typeThroughKeys(QLineEdit* entry, const QString& typed, bool upperCase,
                     const std::function<void(const QString&)>& press) {
    entry->installEventFilter(new TypeThroughKeys(entry, typed, upperCase, press));
}

EntryPad::EntryPad(QLineEdit* target, bool entryRule, QWidget* parent, bool withSign)
    : QWidget(parent), target_(target), entryRule_(entryRule) {
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(4);
    // Empty captions leave gaps: the sign cell appears only with withSign, and the two cells after
    // '0' and '.' stay blank.
    const QStringList rows[] = {{"7", "8", "9", QStringLiteral("\u2190")},
                                {"4", "5", "6", QStringLiteral("Clear")},
                                {"1", "2", "3", withSign ? QStringLiteral("-") : QString()},
                                {"0", ".", QString(), QString()}};
    int r = 0;
    for (const QStringList& row : rows) {
        for (int c = 0; c < row.size(); ++c) {
            if (row[c].isEmpty()) continue;
            QPushButton* key = touchKey(row[c], this, QSize(64, 52));
            key->setObjectName(QStringLiteral("pad_") + row[c]);
            if (row[c] == QStringLiteral("\u2190")) key->setToolTip(QStringLiteral("Back"));
            grid->addWidget(key, r, c);
            connect(key, &QPushButton::clicked, this, [this, caption = row[c]] { press(caption); });
        }
        ++r;
    }
}

void EntryPad::press(const QString& caption) {
    if (caption == QLatin1String("Clear")) {
        target_->clear();
    } else if (caption == QStringLiteral("\u2190")) {
        // The back key removes the selection if there is one, otherwise the last character; on an
        // empty entry, chopped(0) keeps the count within the text's length.
        if (target_->hasSelectedText())
            target_->del();
        else
            target_->setText(target_->text().chopped(target_->text().isEmpty() ? 0 : 1));
    } else {
        // A digit replaces a selection rather than adding to it.
        if (target_->hasSelectedText()) target_->del();
        const QString t = target_->text();
        // Without the rule the caption is appended as is: '0' then '5' gives "05".
        target_->setText(entryRule_ ? keypadAppend(t, caption) : t + caption);
    }
    // The focus returns to the entry after each key, so the cursor and any physical typing stay
    // there.
    target_->setFocus();
}

CardEntry cardEntry(QWidget* parent) {
    CardEntry e;
    e.number = new QLineEdit(parent);
    e.number->setObjectName(QStringLiteral("RzButtonEdit1"));
    e.number->setEchoMode(QLineEdit::Password);
    e.number->setFont(pixelFont(e.number->font(), 26, true));
    e.number->setMinimumHeight(56);
    e.hidden = new QLineEdit(parent);
    e.hidden->setObjectName(QStringLiteral("Edit1"));
    e.hidden->hide();
    // No entry rule and no sign key, so a leading zero stays and no '-' can be typed.
    e.pad = new EntryPad(e.number, false, parent, false);
    return e;
}

QIcon clearKeyIcon(QSize size) {
    const qreal w = size.width(), h = size.height();
    QPixmap pix(size);
    pix.fill(Qt::transparent);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // A back-key outline: the point sits at the left middle and the slanted edges meet the body at
    // 29% of the width; for a 60 by 40 icon the tip is at (2, 20) and the body starts near x 17.
    shape.moveTo(2, h / 2);
    shape.lineTo(w * 0.29, 3);
    shape.lineTo(w - 3, 3);
    shape.lineTo(w - 3, h - 3);
    shape.lineTo(w * 0.29, h - 3);
    shape.closeSubpath();
    p.setPen(QPen(theme::kStop.darker(160), 2));
    p.setBrush(theme::kStop);
    p.drawPath(shape);
    p.setPen(QPen(theme::kBase, 4, Qt::SolidLine, Qt::RoundCap));
    // The cross sits inside the body's right part, from 47% to 76% across and from 30% to 70%
    // down.
    const qreal left = w * 0.47, right = w * 0.76, top = h * 0.3, bottom = h * 0.7;
    p.drawLine(QPointF(left, top), QPointF(right, bottom));
    p.drawLine(QPointF(right, top), QPointF(left, bottom));
    return QIcon(pix);
}

void layOutCardDialog(QDialog* dialog, QWidget* leftPicture, QWidget* rightPicture, const CardEntry& entry,
                      const AnswerButtons& answers) {
    auto* pictures = new QHBoxLayout;
    pictures->addWidget(leftPicture);
    pictures->addStretch();
    pictures->addWidget(rightPicture);
    // Passing the dialog installs this as its layout, which needs the dialog to have none yet; the
    // size constraint below reaches this layout through layout().
    auto* box = new QVBoxLayout(dialog);
    box->setContentsMargins(14, 14, 14, 14);
    box->setSpacing(10);
    box->addLayout(pictures);
    box->addWidget(entry.number);
    box->addWidget(entry.pad);
    box->addLayout(answers.row(false));
    // SetFixedSize fixes the dialog at the layout's size hint, so it cannot be resized.
    dialog->layout()->setSizeConstraint(QLayout::SetFixedSize);
}

}  // namespace ui
