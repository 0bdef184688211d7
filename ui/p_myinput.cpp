/*
 * Builds a framed box 340 pixels wide holding the prompt mytxt, the edit RzEdit1, mttxt, a
 * ui::EntryPad given RzEdit1, and OK/Cancel from ui::answerButtons. The caller sets the prompt and
 * reads RzEdit1 after OK.
 */
#include "ui/p_myinput.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/theme.h"
#include "ui/touchkeys.h"

Tf_myinput* f_myinput = nullptr;

Tf_myinput::Tf_myinput(QWidget* parent) : QDialog(parent, ui::dialogFlags(false, true, true)) {
    setObjectName(QStringLiteral("f_myinput"));
    // The first instance becomes f_myinput; the destructor clears the pointer only if it still
    // names this one.
    if (!f_myinput) f_myinput = this;
    ui::theme::setLook(this, "framed");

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

    const ui::AnswerButtons answers =
        ui::answerButtons(this, {.size = {120, 52}, .pixels = 18, .takesFocus = true});
    RzBitBtn1 = answers.ok;
    RzBitBtn2 = answers.cancel;

    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(14, 12, 14, 12);
    box->addWidget(mytxt);
    box->addWidget(RzEdit1);
    box->addWidget(mttxt);
    box->addWidget(pad);
    box->addLayout(answers.row(true));
    setFixedWidth(340);
}

Tf_myinput::~Tf_myinput() {
    if (f_myinput == this) f_myinput = nullptr;
}

void Tf_myinput::showEvent(QShowEvent* e) {
    // Focus goes to the edit after the base showEvent on every showing, so typing lands in it at
    // once.
    QDialog::showEvent(e);
    RzEdit1->setFocus();
}
