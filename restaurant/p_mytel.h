#pragma once
// The incoming-call window "Ringing", shown on F9, from the tables board or
// when a call arrives: the last caller's number, and "New Delivery", which
// takes the call as a delivery order on the tables board.

#include <QDialog>

#include "ui/figurelabel.h"

class QPushButton;

class Tf_mytel : public QDialog {
    Q_OBJECT
public:
    explicit Tf_mytel(QWidget* parent = nullptr);
    ~Tf_mytel() override;

    ui::FigureLabel* DBText1 = nullptr;  // the last caller's number
    QPushButton* RzBitBtn1 = nullptr;

    // Shows the last caller's number again.
    void refreshNumber();

public slots:
    void RzBitBtn1Click();

protected:
    void showEvent(QShowEvent* e) override;
};

// The one incoming-call window, while it exists.
extern Tf_mytel* f_mytel;
