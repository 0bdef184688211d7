#pragma once
// The price-choice dialog of the cash invoice's "Sp Price".

#include <QDialog>

class QPushButton;
class QRadioButton;

class TF_SELprice : public QDialog {
    Q_OBJECT
public:
    explicit TF_SELprice(QWidget* parent = nullptr);
    ~TF_SELprice() override;

    QRadioButton* RDprice1 = nullptr;  // "Sp Price", checked
    QPushButton* RzBitBtn1 = nullptr;  // OK
    QPushButton* RzBitBtn2 = nullptr;  // Cancel
};

extern TF_SELprice* F_SELprice;
