#include "restaurant/p_mytel.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

#include "data/p_posmodule.h"
#include "restaurant/callerid.h"
#include "restaurant/p_mytoush.h"
#include "ui/theme.h"

Tf_mytel* f_mytel = nullptr;

Tf_mytel::Tf_mytel(QWidget* parent) : QDialog(parent) {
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
    // Without a window manager the window has no close box: Escape closes it.
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this, &QDialog::reject);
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

void Tf_mytel::RzBitBtn1Click() {
    // "New Delivery" of the open tables board; without one, of a board made
    // for it.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* board = qobject_cast<Tf_mytoush*>(w)) {
            board->RzBitBtn4->click();
            return;
        }
    }
    if (!posmodule) return;
    Tf_mytoush board(*posmodule, parentWidget());
    board.RzBitBtn4->click();
}
