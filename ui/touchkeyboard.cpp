/*
 * Builds a floating QWERTY keyboard whose buttons turn taps into key press and release events sent
 * to the widget that holds the application focus. Neither the window nor its keys take the focus,
 * so the control being edited keeps it while keys are tapped. updateCaps() relabels the character
 * keys whenever Shift, Caps or AltGr change, and output() applies the same state when a key is
 * typed. An application-wide focus signal moves the keyboard beside each newly focused text
 * control, or hides it when the focus lands on a widget that takes no text.
 */
#include "ui/touchkeyboard.h"
#include "ui/theme.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTextEdit>

namespace {

constexpr int kKey = 60;  // a key's side in pixels: big enough for a finger

// Only editable controls count: read-only line, text and plain-text edits and spin boxes give
// false, a combo box gives true only when editable, and null and any other widget give false.
bool takesText(const QWidget* w) {
    if (!w) return false;
    if (auto* e = qobject_cast<const QLineEdit*>(w)) return !e->isReadOnly();
    if (auto* e = qobject_cast<const QTextEdit*>(w)) return !e->isReadOnly();
    if (auto* e = qobject_cast<const QPlainTextEdit*>(w)) return !e->isReadOnly();
    if (auto* e = qobject_cast<const QAbstractSpinBox*>(w)) return !e->isReadOnly();
    if (auto* c = qobject_cast<const QComboBox*>(w)) return c->isEditable();
    return false;
}

}  // namespace

TouchKeyboard::TouchKeyboard(QWidget* parent)
    : QWidget(parent,
              Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus) {
    setObjectName(QStringLiteral("ttt"));
    ui::theme::setLook(this, "keyboard");
    // A QWERTY keyboard keeps its key order in right-to-left languages too.
    setLayoutDirection(Qt::LeftToRight);
    // Showing the keyboard leaves the active window and its focused control unchanged.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);

    auto* grid = new QGridLayout(this);
    grid->setSpacing(4);
    grid->setContentsMargins(6, 6, 6, 6);
    // Each key: caption, Qt key, text typed (empty: the caption), columns wide.
    struct Key {
        QString caption;
        int key;
        QString text;
        int span;
    };
    auto add = [&](int row, int col, const Key& k) {
        auto* b = new QPushButton(k.caption, this);
        b->setFocusPolicy(Qt::NoFocus);
        // Wide keys cover the grid gaps they span: a two-column key is 60*2 + 4 = 124 pixels, the
        // width of two single keys plus the 4-pixel spacing between them.
        b->setMinimumSize(kKey * k.span + 4 * (k.span - 1), kKey);
        b->setProperty("key", k.key);
        b->setProperty("typed", k.text);
        b->setProperty("translate", false);
        connect(b, &QPushButton::clicked, this, &TouchKeyboard::keyClicked);
        grid->addWidget(b, row, col, 1, k.span);
        return b;
    };
    // Rows of characters and the column each starts at.
    const struct {
        QString chars;
        int col;
    } rows[] = {{QStringLiteral("1234567890"), 0},
                {QStringLiteral("qwertyuiop"), 0},
                {QStringLiteral("asdfghjkl"), 1},
                {QStringLiteral("zxcvbnm,."), 1}};
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < rows[r].chars.size(); ++c) {
            const QChar ch = rows[r].chars[c];
            // The comma is the only character in the rows that is neither a digit, a letter nor a
            // period, so it is the default.
            int key = Qt::Key_Comma;
            if (ch.isDigit()) key = Qt::Key_0 + ch.digitValue();
            // Letters map by their offset from 'a': 'q' is 16 past it, giving Qt::Key_A + 16,
            // which is Qt::Key_Q.
            if (ch.isLetter()) key = Qt::Key_A + (ch.unicode() - u'a');
            if (ch == u'.') key = Qt::Key_Period;
            // The bottom two rows start one column in, after Caps and Shift, so 'z' lands in row
            // 3, column 1.
            characters_ << add(r, rows[r].col + c, {QString(ch), key, QString(ch), 1});
        }
    }
    add(0, 10, {QStringLiteral("⌫"), Qt::Key_Backspace, QString(), 2});
    add(1, 10, {QStringLiteral("-"), Qt::Key_Minus, QStringLiteral("-"), 1});
    add(1, 11, {QStringLiteral("@"), Qt::Key_At, QStringLiteral("@"), 1});
    add(2, 10, {QStringLiteral("Enter"), Qt::Key_Return, QStringLiteral("\r"), 2});
    add(3, 0, {QStringLiteral("⇧"), Qt::Key_Shift, QString(), 1})->setObjectName(QStringLiteral("ShiftKey"));
    add(4, 0, {QStringLiteral("Hide"), Qt::Key_Escape, QString(), 2});
    add(4, 2, {QStringLiteral("Space"), Qt::Key_Space, QStringLiteral(" "), 8});
    add(4, 10, {QStringLiteral("◀"), Qt::Key_Left, QString(), 1});
    add(4, 11, {QStringLiteral("▶"), Qt::Key_Right, QString(), 1});
    // Caps holds until pressed again; AltGr gives the next key its third
    // character. Both stand out, and show when they are on.
    caps_ = add(2, 0, {QStringLiteral("Caps"), Qt::Key_CapsLock, QString(), 1});
    altGr_ = add(3, 10, {QStringLiteral("AltGr"), Qt::Key_AltGr, QString(), 2});
    caps_->setObjectName(QStringLiteral("CapsKey"));
    altGr_->setObjectName(QStringLiteral("AltGrKey"));
    for (QPushButton* b : {caps_, altGr_}) {
        b->setCheckable(true);
        b->setProperty("modifier", true);
    }

    connect(qApp, &QApplication::focusChanged, this, &TouchKeyboard::focusChanged);
}

void TouchKeyboard::popUp() {
    placeNear(QApplication::focusWidget());
    show();
    raise();
}

void TouchKeyboard::sendKey(QWidget* target, int key, const QString& text) {
    if (!target) return;
    // No modifiers are sent: an upper-case or AltGr character reaches the target only through the
    // event text, while the key code stays that of the unshifted key.
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &press);
    QApplication::sendEvent(target, &release);
}

QChar TouchKeyboard::thirdCharacter(QChar base) {
    // The third characters of the US-International layout.
    static const QString from = QStringLiteral("1234567890qwertyuiopasdlzcnm,");
    static const QString to = QStringLiteral("¡²³¤€¼½¾‘’äåé®þüúíóöáßðøæ©ñµç");
    // A character missing from the table (index -1) types as itself; otherwise the character at
    // the same index of the second string is taken.
    const qsizetype at = from.indexOf(base);
    return at < 0 ? base : to.at(at);
}

QString TouchKeyboard::output(QChar base) const {
    // AltGr is applied before case, so a letter from the third-character table is upper-cased by
    // Caps or Shift as well.
    QChar c = altGr_->isChecked() ? thirdCharacter(base) : base;
    // Shift turns Caps round for one letter, as on a real keyboard.
    if (c.isLetter() && (caps_->isChecked() != shift_)) c = c.toUpper();
    return QString(c);
}

void TouchKeyboard::keyClicked() {
    auto* b = qobject_cast<QPushButton*>(sender());
    if (!b) return;
    const int key = b->property("key").toInt();
    if (key == Qt::Key_Escape) {
        hide();
        return;
    }
    // Shift is not checkable, so its one-letter state lives only in shift_ and shows through the
    // relabelled keys.
    if (key == Qt::Key_Shift) {
        shift_ = !shift_;
        updateCaps();
        return;
    }
    // The checkable Caps and AltGr buttons have already toggled their checked state by the time
    // clicked() fires, so relabelling is all that is left to do.
    if (key == Qt::Key_CapsLock || key == Qt::Key_AltGr) {
        updateCaps();
        return;
    }
    QString text = b->property("typed").toString();
    // Only the character keys go through output(); '-', '@', Space and Enter type their text
    // unchanged and leave Shift and AltGr set.
    if (text.size() == 1 && characters_.contains(b)) {
        text = output(text[0]);
        // Shift and AltGr last one key; Caps stays.
        shift_ = false;
        altGr_->setChecked(false);
        updateCaps();
    }
    // The keyboard never holds the focus, so this is the control being edited; with no focus
    // widget, sendKey() drops the key.
    sendKey(QApplication::focusWidget(), key, text);
}

void TouchKeyboard::updateCaps() {
    // Each label is computed from the key's unchanged base text property, not from its current
    // label, so repeated toggling never compounds.
    for (QPushButton* b : characters_) b->setText(output(b->property("typed").toString().at(0)));
}

void TouchKeyboard::focusChanged(QWidget*, QWidget* now) {
    // Nothing happens while hidden, when the focus goes nowhere, or when it moves within the
    // keyboard's own window.
    if (!isVisible() || !now || now->window() == this) return;
    if (takesText(now))
        placeNear(now);
    else
        hide();
}

void TouchKeyboard::placeNear(QWidget* control) {
    // Sizing first makes width() and height() current before they are used for placement.
    adjustSize();
    const QScreen* screen = control ? control->screen() : QApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    QPoint at(area.center().x() - width() / 2, area.bottom() - height());
    if (control && control->isVisible()) {
        const QRect r(control->mapToGlobal(QPoint(0, 0)), control->size());
        at = QPoint(r.center().x() - width() / 2, r.bottom() + 4);
        // Below the control with a 4-pixel gap; if that runs off the bottom of the area, it goes
        // above the control instead.
        if (at.y() + height() > area.bottom()) at.setY(r.top() - height() - 4);
    }
    // The max keeps clamp's upper bound at or above its lower one when the keyboard is wider than
    // the area; with an area from 0 to 1023 and an 800-pixel keyboard, x is held between 0 and
    // 223.
    at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() - width())));
    at.setY(std::clamp(at.y(), area.top(), std::max(area.top(), area.bottom() - height())));
    move(at);
}
