#pragma once
// The card entry: an account number or a member-card number, looked up in
// the back office's accounts by the look-up the caller hands in.

#include <QDialog>
#include <optional>

#include "ui/accountlookup.h"

class QLineEdit;
class QPushButton;
namespace ui {
class EntryPad;
}

class Tf_barcode : public QDialog {
    Q_OBJECT
public:
    explicit Tf_barcode(ui::CardLookUp lookUp, QWidget* parent = nullptr);
    ~Tf_barcode() override;

    void setLookUp(ui::CardLookUp lookUp);

    // The account found by OK.
    std::optional<ui::CardAccount> found;
    QLineEdit* RzButtonEdit1 = nullptr;  // the typed number, shown as "*"
    QLineEdit* Edit1 = nullptr;          // hidden, unused
    QPushButton* RzBitBtn1 = nullptr;    // Ok
    QPushButton* RzBitBtn2 = nullptr;    // Cancel
    ui::EntryPad* pad = nullptr;

public slots:
    // Closes with OK when the number names an account; otherwise says so,
    // or shows why the back office could not be read, and stays open.
    void RzBitBtn1Click();

protected:
    void showEvent(QShowEvent* e) override;

private:
    ui::CardLookUp lookUp_;
};

extern Tf_barcode* f_barcode;
