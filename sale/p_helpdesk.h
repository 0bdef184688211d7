#pragma once
// The tender dialog "Help Desk": the amount to pay, the cash handed over in
// the local currency and in the second currency at the bill's rate, and the
// change, typed on a touch keypad or from the keyboard. "Close Invoice"
// records the cash and the change in the current bill and answers OK (the
// caller closes the bill); "Wait" goes back to the sale; "Point" attaches a
// loyalty customer to the bill first. The arithmetic lives in sale/tender.

#include <QDialog>
#include <QList>

#include "sale/tender.h"

class QLabel;
class QLineEdit;
class QPushButton;
class Tposmodule;

class Tf_helpdesk : public QDialog {
    Q_OBJECT
public:
    explicit Tf_helpdesk(Tposmodule& module, QWidget* parent = nullptr);
    ~Tf_helpdesk() override;

    // What is typed and worked out; the fields show it.
    sale::Tender tender;

    QList<QPushButton*> keys;            // the keypad, in the order of sale::kTenderKeys
    QPushButton* clearKey = nullptr;     // the key with the picture: both cash fields to "0"
    QLineEdit* Edit3 = nullptr;          // "Amount : ", read-only
    QLineEdit* Edit1 = nullptr;          // "Cash In LC: "
    QLineEdit* Edit4 = nullptr;          // "Cash In 2: "
    QLabel* DBText1 = nullptr;           // the bill's CURRVALLC, beside Edit4
    QLineEdit* Edit2 = nullptr;          // "Cash Out : ", read-only
    QPushButton* RzBitBtn2 = nullptr;    // "Point"
    QPushButton* fcImageBtn1 = nullptr;  // "Wait"
    QPushButton* RzBitBtn1 = nullptr;    // "Close Invoice"

public slots:
    void KeyClick();    // a key of the keypad
    void ClearClick();  // the clearing key
    void Edit1Change();
    void Edit4Change();
    void RzBitBtn1Click();  // "Close Invoice"
    void RzBitBtn2Click();  // "Point"

protected:
    void showEvent(QShowEvent* e) override;  // FormShow
    void done(int r) override;               // leaving, whichever way
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void FormShow();
    void showTender();  // the fields from `tender`

    Tposmodule& posmodule;
};

// The window while it exists.
extern Tf_helpdesk* f_helpdesk;
