#pragma once
// The loyalty-card entry: the typed card number, taken as it is.

#include <QDialog>

class QLineEdit;
class QPushButton;
namespace ui {
class EntryPad;
}

class Tf_barcode2 : public QDialog {
    Q_OBJECT
public:
    explicit Tf_barcode2(QWidget* parent = nullptr);
    ~Tf_barcode2() override;

    QLineEdit* RzButtonEdit1 = nullptr;  // the card number, shown as "*"
    QLineEdit* Edit1 = nullptr;          // hidden, unused
    QPushButton* RzBitBtn1 = nullptr;    // Ok
    QPushButton* RzBitBtn2 = nullptr;    // Cancel
    ui::EntryPad* pad = nullptr;

protected:
    void showEvent(QShowEvent* e) override;
};

extern Tf_barcode2* f_barcode2;
