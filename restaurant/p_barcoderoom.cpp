/*
 * Builds the "Enter Room" dialog and runs the room charge through it. The dialog records itself in
 * the global f_barcoderoom when none is set and lays out two pictures, a number entry with its
 * pad, and Ok and Cancel. On Ok it calls chargeRoom, and only a successful charge stores the guest
 * and accepts. askRoomCharge reuses that one dialog between calls and deletes it after a
 * successful charge, so the next call builds a fresh one.
 */
#include "restaurant/p_barcoderoom.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/dialogs.h"
#include "platform/translator.h"
#include "ui/theme.h"
#include "ui/touchkeys.h"

Tf_barcoderoom* f_barcoderoom = nullptr;

Tf_barcoderoom::Tf_barcoderoom(Tposmodule& module, QWidget* parent)
    : QDialog(parent, ui::dialogFlags(true, true, true)), m(module) {
    setObjectName(QStringLiteral("f_barcoderoom"));
    // Only the first dialog becomes the global one, and the destructor clears the global only when
    // it points to this dialog.
    if (!f_barcoderoom) f_barcoderoom = this;
    setWindowTitle(QStringLiteral("Enter Room"));

    auto* picture1 = new QLabel(this);
    picture1->setObjectName(QStringLiteral("Image1"));
    picture1->setPixmap(ui::cardPicture(ui::theme::kGo, QStringLiteral("ROOM")));
    auto* picture2 = new QLabel(this);
    picture2->setObjectName(QStringLiteral("Image2"));
    picture2->setPixmap(ui::cardPicture(ui::theme::kStop, QStringLiteral("HOTEL")));

    const ui::CardEntry entry = ui::cardEntry(this);
    RzButtonEdit1 = entry.number;
    entry.hidden->hide();
    pad = entry.pad;

    // OK finds the guest and writes the charge first.
    const ui::AnswerButtons answers =
        ui::answerButtons(this, {.ok = QStringLiteral("Ok"), .okAccepts = false});
    RzBitBtn1 = answers.ok;
    RzBitBtn2 = answers.cancel;
    // With okAccepts false, Ok does not close the dialog by itself; RzBitBtn1Click decides whether
    // to accept.
    connect(RzBitBtn1, &QPushButton::clicked, this, &Tf_barcoderoom::RzBitBtn1Click);

    ui::layOutCardDialog(this, picture1, picture2, entry, answers);
    platform::translator().add(this);
}

Tf_barcoderoom::~Tf_barcoderoom() {
    if (f_barcoderoom == this) f_barcoderoom = nullptr;
}

void Tf_barcoderoom::RzBitBtn1Click() {
    // The previous guest is dropped first, so a failed try leaves no guest behind.
    guest.reset();
    const restaurant::RoomChargeResult r = restaurant::chargeRoom(m, RzButtonEdit1->text());
    if (r.outcome) {
        guest = r.guest;
        accept();
        return;
    }
    // A refusal carrying kWrongRoom is shown with the plain message dialog kind "msgdlg".
    if (r.outcome.isRefused() && r.outcome.message() == restaurant::kWrongRoom) {
        ui::Question q;
        q.kind = QStringLiteral("msgdlg");
        q.text = restaurant::kWrongRoom;
        ui::dialogs().ask(q);
    } else {
        // The back office out of reach, or the charge not written: said,
        // and the window stays for another try.
        ui::show(r.outcome, windowTitle());
    }
    // After any failure the number is focused and selected, so the next entry replaces it.
    RzButtonEdit1->setFocus();
    RzButtonEdit1->selectAll();
}

void Tf_barcoderoom::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    RzButtonEdit1->setFocus();
}

namespace restaurant {

std::optional<QString> askRoomCharge(Tposmodule& m) {
    if (!f_barcoderoom) {
        // The constructor stores itself in f_barcoderoom, which is read right after this.
        new Tf_barcoderoom(m);
        // Kept between uses; gone with the program.
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, f_barcoderoom, &QObject::deleteLater);
    }
    Tf_barcoderoom* w = f_barcoderoom;
    // Cancel, or an accept without a guest, keeps the dialog for the next call.
    if (w->exec() != QDialog::Accepted || !w->guest) return std::nullopt;
    const QString name = w->guest->cname;
    // The name is copied before the delete. Deleting runs the destructor, which clears
    // f_barcoderoom, so the next call builds a new dialog.
    delete w;
    return name;
}

}  // namespace restaurant
