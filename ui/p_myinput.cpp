#include "ui/p_myinput.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/touchkeys.h"

Tf_myinput* f_myinput = nullptr;

Tf_myinput::Tf_myinput(QWidget* parent) : QDialog(parent, ui::dialogFlags(false, true, true)) {
    setObjectName(QStringLiteral("f_myinput"));
    if (!f_myinput) f_myinput = this;
    setStyleSheet(QStringLiteral("QDialog#f_myinput { border: 2px solid #4a5a70; }"));

    mytxt = new QLabel(this);
    mytxt->setObjectName(QStringLiteral("mytxt"));
    mytxt->setFont(ui::pixelFont(mytxt->font(), 18, true));
    mttxt = new QLabel(this);
    mttxt->setObjectName(QStringLiteral("mttxt"));

    RzEdit1 = new QLineEdit(this);
    RzEdit1->setObjectName(QStringLiteral("RzEdit1"));
    RzEdit1->setFont(ui::pixelFont(RzEdit1->font(), 24, true));
    RzEdit1->setMinimumHeight(48);

    pad = new ui::EntryPad(RzEdit1, true, this);

    RzBitBtn1 = new QPushButton(QStringLiteral("OK"), this);
    RzBitBtn1->setObjectName(QStringLiteral("RzBitBtn1"));
    RzBitBtn1->setDefault(true);
    RzBitBtn2 = new QPushButton(QStringLiteral("Cancel"), this);
    RzBitBtn2->setObjectName(QStringLiteral("RzBitBtn2"));
    RzBitBtn2->setAutoDefault(false);
    for (QPushButton* b : {RzBitBtn1, RzBitBtn2}) {
        b->setMinimumSize(120, 52);
        b->setFont(ui::pixelFont(b->font(), 18, true));
    }
    connect(RzBitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    connect(RzBitBtn2, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(RzBitBtn1);
    buttons->addWidget(RzBitBtn2);

    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(14, 12, 14, 12);
    box->addWidget(mytxt);
    box->addWidget(RzEdit1);
    box->addWidget(mttxt);
    box->addWidget(pad);
    box->addLayout(buttons);
    setFixedWidth(340);
}

Tf_myinput::~Tf_myinput() {
    if (f_myinput == this) f_myinput = nullptr;
}

void Tf_myinput::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    RzEdit1->setFocus();
}
