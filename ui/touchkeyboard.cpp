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
        b->setMinimumSize(kKey * k.span + 4 * (k.span - 1), kKey);
        b->setProperty("key", k.key);
        b->setProperty("typed", k.text);
        b->setProperty("translate", false);
        connect(b, &QPushButton::clicked, this, &TouchKeyboard::keyClicked);
        grid->addWidget(b, row, col, 1, k.span);
        return b;
    };
    const QString rows[] = {QStringLiteral("1234567890"), QStringLiteral("qwertyuiop"),
                            QStringLiteral("asdfghjkl"), QStringLiteral("zxcvbnm")};
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < rows[r].size(); ++c) {
            const QChar ch = rows[r][c];
            const int key = ch.isDigit() ? Qt::Key_0 + ch.digitValue() : Qt::Key_A + (ch.unicode() - u'a');
            QPushButton* b = add(r, c + (r == 3 ? 1 : 0), {QString(ch), key, QString(ch), 1});
            if (ch.isLetter()) letters_ << b;
        }
    }
    add(0, 10, {QStringLiteral("⌫"), Qt::Key_Backspace, QString(), 1});
    add(1, 10, {QStringLiteral("-"), Qt::Key_Minus, QStringLiteral("-"), 1});
    add(2, 9, {QStringLiteral("Enter"), Qt::Key_Return, QStringLiteral("\r"), 2});
    add(3, 0, {QStringLiteral("⇧"), Qt::Key_Shift, QString(), 1});
    add(3, 8, {QStringLiteral(","), Qt::Key_Comma, QStringLiteral(","), 1});
    add(3, 9, {QStringLiteral("."), Qt::Key_Period, QStringLiteral("."), 1});
    add(3, 10, {QStringLiteral("@"), Qt::Key_At, QStringLiteral("@"), 1});
    add(4, 0, {QStringLiteral("Hide"), Qt::Key_Escape, QString(), 2});
    add(4, 2, {QStringLiteral("Space"), Qt::Key_Space, QStringLiteral(" "), 7});
    add(4, 9, {QStringLiteral("◀"), Qt::Key_Left, QString(), 1});
    add(4, 10, {QStringLiteral("▶"), Qt::Key_Right, QString(), 1});

    connect(qApp, &QApplication::focusChanged, this, &TouchKeyboard::focusChanged);
}

void TouchKeyboard::popUp() {
    placeNear(QApplication::focusWidget());
    show();
    raise();
}

void TouchKeyboard::sendKey(QWidget* target, int key, const QString& text) {
    if (!target) return;
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &press);
    QApplication::sendEvent(target, &release);
}

void TouchKeyboard::keyClicked() {
    auto* b = qobject_cast<QPushButton*>(sender());
    if (!b) return;
    const int key = b->property("key").toInt();
    if (key == Qt::Key_Escape) {
        hide();
        return;
    }
    if (key == Qt::Key_Shift) {
        shift_ = !shift_;
        updateCaps();
        return;
    }
    QString text = b->property("typed").toString();
    if (shift_ && text.size() == 1 && text[0].isLetter()) {
        text = text.toUpper();
        shift_ = false;
        updateCaps();
    }
    sendKey(QApplication::focusWidget(), key, text);
}

void TouchKeyboard::updateCaps() {
    for (QPushButton* b : letters_) b->setText(shift_ ? b->text().toUpper() : b->text().toLower());
}

void TouchKeyboard::focusChanged(QWidget*, QWidget* now) {
    if (!isVisible() || !now || now->window() == this) return;
    if (takesText(now))
        placeNear(now);
    else
        hide();
}

void TouchKeyboard::placeNear(QWidget* control) {
    adjustSize();
    const QScreen* screen = control ? control->screen() : QApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    QPoint at(area.center().x() - width() / 2, area.bottom() - height());
    if (control && control->isVisible()) {
        const QRect r(control->mapToGlobal(QPoint(0, 0)), control->size());
        at = QPoint(r.center().x() - width() / 2, r.bottom() + 4);
        if (at.y() + height() > area.bottom()) at.setY(r.top() - height() - 4);
    }
    at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() - width())));
    at.setY(std::clamp(at.y(), area.top(), std::max(area.top(), area.bottom() - height())));
    move(at);
}
