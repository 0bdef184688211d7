/*
 * Provides two dialogs that only collect a password as text. Tf_passdlg is a frameless,
 * always-on-top keypad that covers the screen; its digit keys append through ui::keypadAppend.
 * TPasswordDialog is a small box with a prompt, an entry, OK and Cancel. Both show every typed
 * character as "*" through a proxy style owned by the entry. Both register with the translator but
 * leave the entry, and the keypad's digits, untranslated. Tf_passdlg empties its entry on each
 * showing, so an earlier password never carries over.
 */
#include "ui/p_pasdlg.h"

#include <QGuiApplication>
#include <QScreen>

#include <QDialogButtonBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QProxyStyle>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/translator.h"
#include "ui/keypadrule.h"
#include "ui/theme.h"
#include "ui/touchkeys.h"
#include "ui/windowguard.h"

Tf_passdlg* f_passdlg = nullptr;

namespace {

constexpr QSize kKey{120, 88};  // a key a finger hits without looking twice

// Typed characters show as "*" whatever the platform's style would use.
class StarEchoStyle : public QProxyStyle {
public:
    // Only the password-character hint is overridden; every other hint goes to the wrapped style.
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* ret) const override {
        if (hint == SH_LineEdit_PasswordCharacter) return '*';
        return QProxyStyle::styleHint(hint, option, widget, ret);
    }
};

// The style is parented to the entry so it is deleted along with it, since setStyle does not take
// ownership of the style.
void starEcho(QLineEdit* edit) {
    auto* style = new StarEchoStyle;
    style->setParent(edit);
    edit->setStyle(style);
    edit->setEchoMode(QLineEdit::Password);
}

// Keys share any extra width in their row but keep a fixed height, with kKey as the minimum size.
QPushButton* key(const QString& caption, const QString& name, QWidget* parent) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setMinimumSize(kKey);
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    b->setFocusPolicy(Qt::NoFocus);  // the entry keeps the focus for the keyboard
    b->setAutoDefault(false);
    b->setFont(ui::pixelFont(b->font(), 34, true));
    return b;
}

}  // namespace

Tf_passdlg::Tf_passdlg(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("f_passdlg"));
    setWindowTitle(QStringLiteral("Password"));

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));

    Label1 = new QLabel(QStringLiteral("Password"), Panel1);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setWordWrap(true);
    Label1->setFont(ui::pixelFont(font(), 30, true));

    Password = new QLineEdit(Panel1);
    Password->setObjectName(QStringLiteral("Password"));
    starEcho(Password);
    Password->setAlignment(Qt::AlignCenter);
    Password->setFont(ui::pixelFont(font(), 40, true));
    Password->setFixedHeight(72);

    // The loop makes eleven keys, so digitButtons[i] carries the caption i, from "0" to "10".
    for (int i = 0; i <= 10; ++i) {
        QPushButton* b = key(QString::number(i), QStringLiteral("Button%1").arg(i), Panel1);
        // Every key shares one slot, which reads the key's caption through sender().
        connect(b, &QPushButton::clicked, this, &Tf_passdlg::DigitClick);
        digitButtons << b;
    }
    ButtonClear = key(QString(), QStringLiteral("ButtonClear"), Panel1);
    // The key has an icon but no caption, so the accessible name is the only name it has.
    ButtonClear->setIcon(ui::clearKeyIcon(QSize(56, 40)));
    ButtonClear->setIconSize(QSize(56, 40));
    ButtonClear->setAccessibleName(QStringLiteral("Clear"));
    connect(ButtonClear, &QPushButton::clicked, this, &Tf_passdlg::ButtonClearClick);

    auto* keys = new QGridLayout;
    keys->setSpacing(12);
    // Rows are laid out 7-8-9 on top down to 1-2-3. The bottom row holds "0", "10" and the clear
    // key.
    const int rows[3][3] = {{7, 8, 9}, {4, 5, 6}, {1, 2, 3}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) keys->addWidget(digitButtons[rows[r][c]], r, c);
    keys->addWidget(digitButtons[0], 3, 0);
    keys->addWidget(digitButtons[10], 3, 1);
    keys->addWidget(ButtonClear, 3, 2);

    ButtonOK = new QPushButton(QStringLiteral("OK"), Panel1);
    ButtonOK->setObjectName(QStringLiteral("ButtonOK"));
    ButtonOK->setDefault(true);  // Enter in the entry means OK
    ButtonCancel = new QPushButton(QStringLiteral("Cancel"), Panel1);
    ButtonCancel->setObjectName(QStringLiteral("ButtonCancel"));
    // OK and Cancel also never take focus, and they match the keys' height.
    for (QPushButton* b : {ButtonOK, ButtonCancel}) {
        b->setFocusPolicy(Qt::NoFocus);
        b->setFixedHeight(kKey.height());
        b->setFont(ui::pixelFont(b->font(), 30, true));
    }
    connect(ButtonOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* answers = new QHBoxLayout;
    answers->setSpacing(12);
    answers->addWidget(ButtonOK);
    answers->addWidget(ButtonCancel);

    auto* panel = new QVBoxLayout(Panel1);
    panel->setContentsMargins(28, 20, 28, 28);
    panel->setSpacing(16);
    panel->addWidget(Label1);
    panel->addWidget(Password);
    panel->addLayout(keys);
    panel->addLayout(answers);

    // Stretch on every side keeps the keypad in the middle at any size.
    auto* outer = new QGridLayout(this);
    outer->setRowStretch(0, 1);
    outer->setRowStretch(2, 1);
    outer->setColumnStretch(0, 1);
    outer->setColumnStretch(2, 1);
    // Panel1 sits in the only cell without stretch, so the surrounding cells absorb any extra
    // size.
    outer->addWidget(Panel1, 1, 1);

    // Captions follow the main window's dictionary; the entry and the
    // digits are never translated.
    Password->setProperty("translate", false);
    for (QPushButton* b : digitButtons) b->setProperty("translate", false);
    platform::translator().add(this);

    // Cover the screen also where no window manager maximises windows.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) setGeometry(screen->geometry());
    setWindowState(windowState() | Qt::WindowMaximized);
}

// An empty prompt falls back to the caption "Password".
void Tf_passdlg::setPrompt(const QString& prompt) {
    Label1->setText(prompt.isEmpty() ? QStringLiteral("Password") : prompt);
}

// The sender is null when the slot is called directly, and then nothing happens. The new text
// replaces the entry's text as a whole, so any limit on what may be appended lies with
// keypadAppend; for example, "12" and a press on "3" give keypadAppend("12", "3").
void Tf_passdlg::DigitClick() {
    auto* b = qobject_cast<QPushButton*>(sender());
    if (!b) return;
    Password->setText(ui::keypadAppend(Password->text(), b->text()));
}

void Tf_passdlg::ButtonClearClick() {
    Password->clear();
}

// The entry is cleared and focused after the base showEvent, so physical-keyboard typing goes into
// it; the keys are NoFocus, so it keeps the focus afterwards.
void Tf_passdlg::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    Password->clear();
    Password->setFocus();
}

void Tf_passdlg::paintEvent(QPaintEvent*) {
    // The background picture, stretched over the whole window.
    QPainter p(this);
    // A diagonal gradient runs from kDeep at the top-left, through kHeading at 55%, back to kDeep
    // at the bottom-right, and fills the whole window.
    QLinearGradient g(rect().topLeft(), rect().bottomRight());
    g.setColorAt(0.0, ui::theme::kDeep);
    g.setColorAt(0.55, ui::theme::kHeading);
    g.setColorAt(1.0, ui::theme::kDeep);
    p.fillRect(rect(), g);
}

// ---------------------------------------------------------------------------

TPasswordDialog::TPasswordDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("passdlg"));
    setWindowTitle(QStringLiteral("Password Dialog"));
    // The label names the entry as its buddy, which ties the prompt to the field it describes.
    Prompt = new QLabel(QStringLiteral("Password:"), this);
    Prompt->setObjectName(QStringLiteral("Prompt"));
    Password = new QLineEdit(this);
    Password->setObjectName(QStringLiteral("Password"));
    starEcho(Password);
    Password->setMinimumSize(280, 44);
    Password->setFont(ui::pixelFont(font(), 22, false));
    Prompt->setBuddy(Password);

    auto* buttons = new QDialogButtonBox(this);
    OKBtn = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    CancelBtn = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    for (QPushButton* b : {OKBtn, CancelBtn}) b->setMinimumSize(110, 48);
    ui::setEscapeButton(CancelBtn);  // Escape cancels the entry, as Cancel does
    // The box's accepted and rejected signals come from the buttons' roles, so both answers end in
    // the dialog's own accept or reject.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Prompt);
    layout->addWidget(Password);
    layout->addWidget(buttons);
    Password->setProperty("translate", false);
    platform::translator().add(this);
    // Focus is set in the constructor so typing goes straight into the entry.
    Password->setFocus();
}

// An empty prompt falls back to "Password:".
void TPasswordDialog::setPrompt(const QString& prompt) {
    Prompt->setText(prompt.isEmpty() ? QStringLiteral("Password:") : prompt);
}
