#pragma once
// "Enter Room": the room number of the hotel guest a table's bill is
// charged to. "Ok" finds the guest and writes the hotel's charge
// (restaurant/roomcharge.h); a room without a guest, or a charge that could
// not be written, keeps the window open for another try.

#include <QDialog>
#include <optional>

#include "restaurant/roomcharge.h"

class QLineEdit;
class QPushButton;
namespace ui {
class EntryPad;
}

class Tf_barcoderoom : public QDialog {
    Q_OBJECT
public:
    explicit Tf_barcoderoom(Tposmodule& module, QWidget* parent = nullptr);
    ~Tf_barcoderoom() override;

    // The guest found and charged by "Ok".
    std::optional<restaurant::RoomGuest> guest;
    QLineEdit* RzButtonEdit1 = nullptr;  // the room number, shown as "*"
    QPushButton* RzBitBtn1 = nullptr;    // Ok
    QPushButton* RzBitBtn2 = nullptr;    // Cancel
    ui::EntryPad* pad = nullptr;

public slots:
    void RzBitBtn1Click();

protected:
    void showEvent(QShowEvent* e) override;

private:
    Tposmodule& m;
};

extern Tf_barcoderoom* f_barcoderoom;

namespace restaurant {
// "CLose To Room"'s dialog: created when there is none and shown; after
// "OK" it is freed and the guest's name given; after any other answer it
// stays, as it was, for the next time.
std::optional<QString> askRoomCharge(Tposmodule& m);
}  // namespace restaurant
