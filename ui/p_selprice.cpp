/*
 * Shows a small framed dialog with one radio button, "Sp Price", checked from the start, and Ok
 * and Cancel buttons from ui::answerButtons that may take focus. A fixed-size constraint sizes the
 * window to its contents. The first instance becomes the global F_SELprice until it is destroyed.
 */
#include "ui/p_selprice.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "ui/theme.h"
#include "ui/touchkeys.h"

TF_SELprice* F_SELprice = nullptr;

TF_SELprice::TF_SELprice(QWidget* parent) : QDialog(parent, ui::dialogFlags(false, true, false)) {
    setObjectName(QStringLiteral("F_SELprice"));
    if (!F_SELprice) F_SELprice = this;
    ui::theme::setLook(this, "framed");

    RDprice1 = new QRadioButton(QStringLiteral("Sp Price"), this);
    RDprice1->setObjectName(QStringLiteral("RDprice1"));
    RDprice1->setChecked(true);
    RDprice1->setFont(ui::pixelFont(RDprice1->font(), 22, true));
    RDprice1->setMinimumHeight(56);

    const ui::AnswerButtons answers = ui::answerButtons(this, {.takesFocus = true});
    RzBitBtn1 = answers.ok;
    RzBitBtn2 = answers.cancel;

    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(20, 16, 20, 16);
    box->setSpacing(14);
    box->addWidget(RDprice1);
    box->addLayout(answers.row(false));
    // The window keeps exactly the size its contents need and cannot be resized by hand.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

TF_SELprice::~TF_SELprice() {
    if (F_SELprice == this) F_SELprice = nullptr;
}
