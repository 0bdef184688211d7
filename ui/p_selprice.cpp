#include "ui/p_selprice.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "ui/touchkeys.h"

TF_SELprice* F_SELprice = nullptr;

TF_SELprice::TF_SELprice(QWidget* parent) : QDialog(parent, ui::dialogFlags(false, true, false)) {
    setObjectName(QStringLiteral("F_SELprice"));
    if (!F_SELprice) F_SELprice = this;
    setStyleSheet(
        QStringLiteral("QDialog#F_SELprice { border: 2px solid #4a5a70; }"
                       "QRadioButton::indicator { width: 28px; height: 28px; }"));

    RDprice1 = new QRadioButton(QStringLiteral("Sp Price"), this);
    RDprice1->setObjectName(QStringLiteral("RDprice1"));
    RDprice1->setChecked(true);
    RDprice1->setFont(ui::pixelFont(RDprice1->font(), 22, true));
    RDprice1->setMinimumHeight(56);

    RzBitBtn1 = new QPushButton(QStringLiteral("OK"), this);
    RzBitBtn1->setObjectName(QStringLiteral("RzBitBtn1"));
    RzBitBtn1->setDefault(true);
    RzBitBtn2 = new QPushButton(QStringLiteral("Cancel"), this);
    RzBitBtn2->setObjectName(QStringLiteral("RzBitBtn2"));
    RzBitBtn2->setAutoDefault(false);
    for (QPushButton* b : {RzBitBtn1, RzBitBtn2}) {
        b->setMinimumSize(130, 56);
        b->setFont(ui::pixelFont(b->font(), 20, true));
    }
    connect(RzBitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    connect(RzBitBtn2, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(RzBitBtn1);
    buttons->addWidget(RzBitBtn2);
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(20, 16, 20, 16);
    box->setSpacing(14);
    box->addWidget(RDprice1);
    box->addLayout(buttons);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

TF_SELprice::~TF_SELprice() {
    if (F_SELprice == this) F_SELprice = nullptr;
}
