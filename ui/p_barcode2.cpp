#include "ui/p_barcode2.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/touchkeys.h"

Tf_barcode2* f_barcode2 = nullptr;

Tf_barcode2::Tf_barcode2(QWidget* parent) : QDialog(parent, ui::dialogFlags(true, true, true)) {
    setObjectName(QStringLiteral("f_barcode2"));
    if (!f_barcode2) f_barcode2 = this;
    setWindowTitle(QStringLiteral("Enter Point Card"));

    auto* picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("Image1"));
    picture->setPixmap(ui::cardPicture(QColor(30, 130, 80), QStringLiteral("POINTS")));
    picture->setAlignment(Qt::AlignCenter);

    RzButtonEdit1 = new QLineEdit(this);
    RzButtonEdit1->setObjectName(QStringLiteral("RzButtonEdit1"));
    RzButtonEdit1->setEchoMode(QLineEdit::Password);
    RzButtonEdit1->setFont(ui::pixelFont(RzButtonEdit1->font(), 26, true));
    RzButtonEdit1->setMinimumHeight(56);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->hide();

    pad = new ui::EntryPad(RzButtonEdit1, false, this, false);

    RzBitBtn1 = new QPushButton(QStringLiteral("Ok"), this);
    RzBitBtn1->setObjectName(QStringLiteral("RzBitBtn1"));
    RzBitBtn1->setDefault(true);
    RzBitBtn2 = new QPushButton(QStringLiteral("Cancel"), this);
    RzBitBtn2->setObjectName(QStringLiteral("RzBitBtn2"));
    RzBitBtn2->setAutoDefault(false);
    for (QPushButton* b : {RzBitBtn1, RzBitBtn2}) {
        b->setMinimumSize(130, 56);
        b->setFont(ui::pixelFont(b->font(), 20, true));
        b->setFocusPolicy(Qt::NoFocus);
    }
    connect(RzBitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    connect(RzBitBtn2, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(RzBitBtn1);
    buttons->addWidget(RzBitBtn2);
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(14, 14, 14, 14);
    box->setSpacing(10);
    box->addWidget(picture);
    box->addWidget(RzButtonEdit1);
    box->addWidget(pad);
    box->addLayout(buttons);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

Tf_barcode2::~Tf_barcode2() {
    if (f_barcode2 == this) f_barcode2 = nullptr;
}

void Tf_barcode2::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    RzButtonEdit1->setFocus();
}
