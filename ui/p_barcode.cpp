#include "ui/p_barcode.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "data/p_posmodule.h"
#include "platform/dialogs.h"
#include "ui/pickers.h"
#include "ui/touchkeys.h"

Tf_barcode* f_barcode = nullptr;

Tf_barcode::Tf_barcode(Tposmodule& module, QWidget* parent)
    : QDialog(parent, ui::dialogFlags(true, true, true)), posmodule(module) {
    setObjectName(QStringLiteral("f_barcode"));
    if (!f_barcode) f_barcode = this;
    setWindowTitle(QStringLiteral("Enter Card"));

    Query1 = new Dataset(QStringLiteral("Query1"), this);
    ui::setUpCardQuery(*Query1);

    auto* picture1 = new QLabel(this);
    picture1->setObjectName(QStringLiteral("Image1"));
    picture1->setPixmap(ui::cardPicture(QColor(40, 90, 160), QStringLiteral("ACC")));
    auto* picture2 = new QLabel(this);
    picture2->setObjectName(QStringLiteral("Image2"));
    picture2->setPixmap(ui::cardPicture(QColor(170, 120, 30), QStringLiteral("CARD")));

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
    connect(RzBitBtn1, &QPushButton::clicked, this, &Tf_barcode::RzBitBtn1Click);
    connect(RzBitBtn2, &QPushButton::clicked, this, &QDialog::reject);

    auto* pictures = new QHBoxLayout;
    pictures->addWidget(picture1);
    pictures->addStretch();
    pictures->addWidget(picture2);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(RzBitBtn1);
    buttons->addWidget(RzBitBtn2);
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(14, 14, 14, 14);
    box->setSpacing(10);
    box->addLayout(pictures);
    box->addWidget(RzButtonEdit1);
    box->addWidget(pad);
    box->addLayout(buttons);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

Tf_barcode::~Tf_barcode() {
    if (f_barcode == this) f_barcode = nullptr;
}

void Tf_barcode::RzBitBtn1Click() {
    try {
        Query1->close();
        Query1->setConnection(&posmodule.server());
        if (ui::lookUpCard(*Query1, RzButtonEdit1->text())) {
            accept();
            return;
        }
        ui::Question q;
        q.kind = QStringLiteral("msgdlg");
        q.text = QStringLiteral("wrong account number!!!");
        ui::dialogs().ask(q);
    } catch (const std::exception& e) {
        // The back office may be out of reach: the window stays for another try.
        qWarning() << "card look-up:" << e.what();
    }
    RzButtonEdit1->setFocus();
    RzButtonEdit1->selectAll();
}

void Tf_barcode::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    RzButtonEdit1->setFocus();
}
