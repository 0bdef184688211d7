/*
 * Builds the point-card dialog from the same card pieces as the card entry, with a single picture.
 * The first instance is kept in the global f_barcode2 until it is destroyed. No look-up runs here,
 * and no handler is connected to OK.
 */
#include "ui/p_barcode2.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/translator.h"
#include "ui/theme.h"
#include "ui/touchkeys.h"

Tf_barcode2* f_barcode2 = nullptr;

Tf_barcode2::Tf_barcode2(QWidget* parent) : QDialog(parent, ui::dialogFlags(true, true, true)) {
    setObjectName(QStringLiteral("f_barcode2"));
    if (!f_barcode2) f_barcode2 = this;
    setWindowTitle(QStringLiteral("Enter Point Card"));

    auto* picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("Image1"));
    picture->setPixmap(ui::cardPicture(ui::theme::kGo, QStringLiteral("POINTS")));
    picture->setAlignment(Qt::AlignCenter);

    const ui::CardEntry entry = ui::cardEntry(this);
    RzButtonEdit1 = entry.number;
    Edit1 = entry.hidden;
    pad = entry.pad;

    const ui::AnswerButtons answers = ui::answerButtons(this, {.ok = QStringLiteral("Ok")});
    RzBitBtn1 = answers.ok;
    RzBitBtn2 = answers.cancel;

    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(14, 14, 14, 14);
    box->setSpacing(10);
    box->addWidget(picture);
    box->addWidget(RzButtonEdit1);
    box->addWidget(pad);
    box->addLayout(answers.row(false));
    // With a fixed size, the dialog takes the size its layout asks for and cannot be resized.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    platform::translator().add(this);
}

Tf_barcode2::~Tf_barcode2() {
    if (f_barcode2 == this) f_barcode2 = nullptr;
}

void Tf_barcode2::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // Focus goes to the number on every show, so keys pressed land there at once.
    RzButtonEdit1->setFocus();
}
