#include "restaurant/p_mytel.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "data/p_posmodule.h"
#include "platform/dialogs.h"
#include "restaurant/callerid.h"
#include "restaurant/delivery_launch.h"
#include "restaurant/p_mytoush.h"
#include "sale/billsession.h"
#include "ui/theme.h"

Tf_mytel* f_mytel = nullptr;

Tf_mytel::Tf_mytel(QWidget* parent) : QDialog(parent), owner_(parent) {
    setObjectName(QStringLiteral("f_mytel"));
    setWindowTitle(QStringLiteral("Ringing"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowStaysOnTopHint);
    setModal(false);
    // Small enough to stand in the tables board's right-hand panel; a long
    // number shrinks its font rather than lose a digit.
    setMinimumSize(236, 160);
    auto* page = new QVBoxLayout(this);
    DBText1 = new ui::FigureLabel(this);
    DBText1->setObjectName(QStringLiteral("DBText1"));
    DBText1->setAlignment(Qt::AlignCenter);
    DBText1->setFont(ui::theme::font(28, true));
    DBText1->setPixelRange(28, 10);
    page->addWidget(DBText1, 1);
    RzBitBtn1 = new QPushButton(QStringLiteral("New Delivery"), this);
    RzBitBtn1->setObjectName(QStringLiteral("RzBitBtn1"));
    RzBitBtn1->setMinimumHeight(56);
    RzBitBtn1->setFont(ui::theme::font(18, true));
    RzBitBtn1->setAutoDefault(false);
    page->addWidget(RzBitBtn1);
    connect(RzBitBtn1, &QPushButton::clicked, this, &Tf_mytel::RzBitBtn1Click);
    // Without a window manager the window has no close box: Escape closes
    // it, wherever the keyboard is (eventFilter). It also watches for a modal
    // window that opens while "Ringing" is up, to stand over it at once.
    qApp->installEventFilter(this);
    f_mytel = this;
}

Tf_mytel::~Tf_mytel() {
    if (f_mytel == this) f_mytel = nullptr;
}

void Tf_mytel::refreshNumber() {
    DBText1->setText(posmodule ? restaurant::lastCaller(*posmodule) : QString());
}

void Tf_mytel::showEvent(QShowEvent* e) {
    refreshNumber();
    QDialog::showEvent(e);
}

bool Tf_mytel::owns(const QWidget* window) const {
    for (const QWidget* w = window; w; w = w->parentWidget())
        if (w == this) return true;
    return false;
}

bool Tf_mytel::answers() const {
    // A modal window blocks every window but its own: "Ringing" answers
    // while it stands over the modal window (or over one of its parents),
    // never past a window it opened itself.
    const QWidget* modal = QApplication::activeModalWidget();
    if (!modal || modal == this) return true;
    if (owns(modal)) return false;
    for (const QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (w == modal) return true;
    return false;
}

void Tf_mytel::stayOver(QWidget* window) {
    // A window opened with "Ringing" as its parent (it had the keyboard)
    // is its own: standing over it would make each the other's parent.
    if (!window || window == parentWidget() || owns(window)) return;
    const bool shown = isVisible();
    moving_ = true;
    borrowed_ = window;
    setParent(window, windowFlags());
    moving_ = false;
    if (shown) show();
}

void Tf_mytel::giveBack() {
    borrowed_ = nullptr;
    if (parentWidget() == owner_) return;
    moving_ = true;
    setParent(owner_, windowFlags());
    moving_ = false;
}

void Tf_mytel::setVisible(bool visible) {
    if (moving_) {
        QDialog::setVisible(visible);
        return;
    }
    if (visible) {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal != this && !owns(modal))
            stayOver(modal);
        else if (!modal && borrowed_)
            giveBack();
        QDialog::setVisible(true);
        raise();
        activateWindow();
        return;
    }
    const bool hadKeyboard = isActiveWindow();
    QDialog::setVisible(false);
    // The keyboard back to the window beneath, as it was.
    if (!hadKeyboard) return;
    QWidget* beneath = QApplication::activeModalWidget();
    if (!beneath && parentWidget()) beneath = parentWidget()->window();
    if (beneath && beneath->isVisible()) {
        beneath->activateWindow();
        if (QWidget* focus = beneath->focusWidget()) focus->setFocus(Qt::ActiveWindowFocusReason);
    }
}

bool Tf_mytel::eventFilter(QObject* watched, QEvent* e) {
    if ((e->type() == QEvent::ShortcutOverride || e->type() == QEvent::KeyPress) && isVisible()) {
        // Escape closes "Ringing" first, wherever the keyboard is (a tap on
        // the window beneath takes it there): it is the window on top. The
        // override keeps the window beneath from taking Escape as its own
        // shortcut; the key press itself closes.
        auto* key = static_cast<QKeyEvent*>(e);
        if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier && answers()) {
            if (e->type() == QEvent::ShortcutOverride) {
                e->accept();
            } else {
                reject();
            }
            return true;
        }
    }
    if (watched == borrowed_ && e->type() == QEvent::Hide) {
        // The window it stood over goes (and may be deleted after): back to
        // the owner, still up when it was, over whatever is modal now.
        const bool shown = isVisible();
        giveBack();
        if (shown) show();
    } else if (e->type() == QEvent::Show && isVisible() && watched != this) {
        auto* w = qobject_cast<QWidget*>(watched);
        if (w && w->isWindow() && w->isModal() && !owns(w) && w != parentWidget()) {
            // Once the window is modal (after its showing), stand over it.
            const QPointer<QWidget> modal(w);
            QTimer::singleShot(0, this, [this, modal] {
                if (modal && modal->isVisible() && isVisible() && QApplication::activeModalWidget() == modal)
                    stayOver(modal);
            });
        }
    }
    return QDialog::eventFilter(watched, e);
}

void Tf_mytel::RzBitBtn1Click() {
    // The call is taken once: "Ringing" goes before "New Delivery" runs, so
    // a second tap finds nothing to press.
    if (!isVisible() || !posmodule) return;
    // Over a table's bill the call waits, "Ringing" still up, until the
    // bill is closed: the delivery would take the bill's window and drop
    // the lines not yet sent.
    if (restaurant::billScreenOpen()) {
        ui::dialogs().message(restaurant::kCloseTheBillFirst, ui::Icon::Warning);
        return;
    }
    hide();
    // A sale screen beneath works on its bill: the delivery shows other
    // bills on the same datasets, so the screen gets its bill back after,
    // whether a delivery was taken or the customer window was cancelled.
    sale::KeptBills kept(*posmodule);
    // "New Delivery" of the open tables board; without one, of a board made
    // for it.
    Tf_mytoush* open = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* board = qobject_cast<Tf_mytoush*>(w)) open = board;
    if (open) {
        open->RzBitBtn4->click();
    } else {
        Tf_mytoush board(*posmodule, owner_);
        board.RzBitBtn4->click();
    }
    ui::show(kept.restore());
}
