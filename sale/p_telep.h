#pragma once
// "Contact Detail": finds a customer by telephone, card or name, creates or
// corrects the contact, shows its points and purchase history and cashes
// points as money off the current bill. OK means a contact was saved and
// contact() is it; the caller puts it on its bill.

#include <QDialog>
#include <optional>

#include "sale/contacts.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class TBUBlinkingLabel;
class TouchKeyboard;
class Tposmodule;

class Tf_telep : public QDialog {
    Q_OBJECT
public:
    explicit Tf_telep(Tposmodule& module, QWidget* parent = nullptr);
    ~Tf_telep() override;

    // The contact found or saved (Query1's row); empty when none.
    const std::optional<sale::Contact>& contact() const { return Query1; }

    QLineEdit* Edit1 = nullptr;  // telephone
    QLineEdit* Edit3 = nullptr;  // name
    QLineEdit* Edit2 = nullptr;  // address
    QLineEdit* Edit4 = nullptr;  // card
    TBUBlinkingLabel* lqty = nullptr;
    QPushButton* TelBtn = nullptr;     // "Tel:"
    QPushButton* RzBitBtn1 = nullptr;  // "Point Card"
    QPushButton* RzBitBtn2 = nullptr;  // name search
    QPushButton* RzBitBtn5 = nullptr;  // "Out  Cash Point"
    QPushButton* RzBitBtn6 = nullptr;  // "Refresh"
    QPushButton* KeyboardBtn = nullptr;
    QPushButton* HideBtn = nullptr;
    QPushButton* BitBtn1 = nullptr;  // "Ok"
    QPushButton* BitBtn2 = nullptr;  // "Cancel"
    QLabel* pointsLabel = nullptr;   // POINTIN - POINTOUT  BAL
    QLabel* amountLabel = nullptr;   // balamount
    QTreeWidget* cxGrid1 = nullptr;  // purchase history by date

public slots:
    void KeyClick();
    void ClearClick();
    void TelClick();
    void Edit1KeyPress();  // Enter in the telephone field
    void Edit1Exit();      // the focus left the telephone field
    void RzBitBtn1Click();
    void RzBitBtn2Click();
    void RzBitBtn5Click();
    void RzBitBtn6Click();
    void BitBtn1Click();

protected:
    // The local variant: contacts of "CONTACTLIST.db", no points shown, "Out
    // Point" without discounts, no "Refresh".
    Tf_telep(Tposmodule& module, sale::ContactStore store, QWidget* parent);
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void build();
    void FormShow();
    // Query1 read again by telephone and card; the history follows. Takes
    // copies: the contact they may come from is dropped first.
    void reopen(QString phone, QString card);
    void fillFields(bool fullAddressFirst);
    void showPoints();
    void loadHistory();

    Tposmodule& posmodule;
    sale::ContactBook book;
    std::optional<sale::Contact> Query1;
    QString myCARD;  // the card parameter, kept within a showing
    TouchKeyboard* keyboard = nullptr;
};

extern Tf_telep* f_telep;
