/*
 * Builds the card-entry dialog from the shared card pieces: two card pictures, the number field
 * with its pad, and OK and Cancel. On OK it runs the caller's look-up on the typed number and
 * accepts only when an account comes back, leaving it in found. The first dialog built is
 * published in the global f_barcode until it is destroyed.
 */
#include "ui/p_barcode.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/dialogs.h"
#include "ui/theme.h"
#include "ui/touchkeys.h"

Tf_barcode* f_barcode = nullptr;

Tf_barcode::Tf_barcode(ui::CardLookUp lookUp, QWidget* parent)
    : QDialog(parent, ui::dialogFlags(true, true, true)), lookUp_(std::move(lookUp)) {
    setObjectName(QStringLiteral("f_barcode"));
    // Only the first instance is published, and the destructor clears the pointer only when it
    // still points here.
    if (!f_barcode) f_barcode = this;
    setWindowTitle(QStringLiteral("Enter Card"));

    auto* picture1 = new QLabel(this);
    picture1->setObjectName(QStringLiteral("Image1"));
    picture1->setPixmap(ui::cardPicture(ui::theme::kAccent, QStringLiteral("ACC")));
    auto* picture2 = new QLabel(this);
    picture2->setObjectName(QStringLiteral("Image2"));
    picture2->setPixmap(ui::cardPicture(ui::theme::kWarm, QStringLiteral("CARD")));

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

    ui::layOutCardDialog(this, picture1, picture2, entry, answers);
}

Tf_barcode::~Tf_barcode() {
    if (f_barcode == this) f_barcode = nullptr;
}

void Tf_barcode::setLookUp(ui::CardLookUp lookUp) {
    lookUp_ = std::move(lookUp);
}

void Tf_barcode::RzBitBtn1Click() {
    // This is cleared first so a failed or empty look-up never leaves an account from an earlier
    // try.
    found.reset();
    try {
        // With no look-up set, found stays empty and the number is reported as wrong.
        if (lookUp_) found = lookUp_(RzButtonEdit1->text());
    } catch (const std::exception& e) {
        // The back office may be out of reach: say so; the window stays for
        // another try.
        ui::show(Outcome::failed(QStringLiteral("The account could not be looked up."), e), windowTitle());
        RzButtonEdit1->setFocus();
        return;
    }
    if (found) {
        accept();
        return;
    }
    ui::Question q;
    q.kind = QStringLiteral("msgdlg");
    q.text = QStringLiteral("wrong account number!!!");
    ui::dialogs().ask(q);
    RzButtonEdit1->setFocus();
    RzButtonEdit1->selectAll();
}

void Tf_barcode::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    RzButtonEdit1->setFocus();
}
