#pragma once
// "Delivery Check": one driver's deliveries. A bill number typed (or keyed
// in) goes to the driver; "Uncheck" takes one back; the driver's unpaid
// deliveries are closed one by one or all at once when the money is back.
// The logic is in restaurant/deliverycheck.h.

#include <QDialog>

#include "restaurant/deliverycheck.h"

class DatasetModel;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableView;

class Tf_deliverycheck : public QDialog {
    Q_OBJECT
public:
    explicit Tf_deliverycheck(Tposmodule& module, QWidget* parent = nullptr);
    ~Tf_deliverycheck() override;

    restaurant::DeliveryCheck check;

    QLabel* Label1 = nullptr;             // "Chef Name"
    QLineEdit* Edit1 = nullptr;           // the driver
    QLineEdit* RzButtonEdit1 = nullptr;   // a bill number
    QPushButton* keypadButton = nullptr;  // the number keypad for RzButtonEdit1
    QTableView* cxGrid1DBTableView1 = nullptr;
    DatasetModel* gridModel = nullptr;
    QRadioButton* RadioButton1 = nullptr;  // "UnPaid"
    QRadioButton* RadioButton2 = nullptr;  // "Paid"
    QPushButton* RzBitBtn2 = nullptr;      // "Uncheck"
    QPushButton* RzBitBtn3 = nullptr;      // "Close Selected Invoice"
    QPushButton* RzBitBtn4 = nullptr;      // "Close All Invoices"
    QPushButton* RzBitBtn1 = nullptr;      // "Exit"

public slots:
    void RzButtonEdit1KeyDown();  // Enter in the number box
    void RzBitBtn2Click();
    void RadioButton1Click();
    void RzBitBtn3Click();
    void RzBitBtn4Click();
    void RzBitBtn1Click();

protected:
    void showEvent(QShowEvent* e) override;  // FormShow
    void done(int r) override;               // FormCloseQuery

private:
    void reload();
    int selectedRow() const;
};
