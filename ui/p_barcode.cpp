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

    const ui::CardEntry entry = ui::cardEntry(this);
    RzButtonEdit1 = entry.number;
    Edit1 = entry.hidden;
    pad = entry.pad;

    // OK looks the number up first.
    const ui::AnswerButtons answers =
        ui::answerButtons(this, {.ok = QStringLiteral("Ok"), .okAccepts = false});
    RzBitBtn1 = answers.ok;
    RzBitBtn2 = answers.cancel;
    connect(RzBitBtn1, &QPushButton::clicked, this, &Tf_barcode::RzBitBtn1Click);

    auto* pictures = new QHBoxLayout;
    pictures->addWidget(picture1);
    pictures->addStretch();
    pictures->addWidget(picture2);
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(14, 14, 14, 14);
    box->setSpacing(10);
    box->addLayout(pictures);
    box->addWidget(RzButtonEdit1);
    box->addWidget(pad);
    box->addLayout(answers.row(false));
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
