#pragma once
// The card entry: an account number or a member-card number, looked up in
// the back office's accounts.

#include <QDialog>

class Dataset;
class QLineEdit;
class QPushButton;
class Tposmodule;
namespace ui {
class EntryPad;
}

class Tf_barcode : public QDialog {
    Q_OBJECT
public:
    explicit Tf_barcode(Tposmodule& module, QWidget* parent = nullptr);
    ~Tf_barcode() override;

    // The account found; stays open on its row after OK.
    Dataset* Query1 = nullptr;
    QLineEdit* RzButtonEdit1 = nullptr;  // the typed number, shown as "*"
    QLineEdit* Edit1 = nullptr;          // hidden, unused
    QPushButton* RzBitBtn1 = nullptr;    // Ok
    QPushButton* RzBitBtn2 = nullptr;    // Cancel
    ui::EntryPad* pad = nullptr;

public slots:
    // Closes with OK when the number names an account; otherwise says so
    // (or, when the back office cannot be read, stays open silently).
    void RzBitBtn1Click();

protected:
    void showEvent(QShowEvent* e) override;

private:
    Tposmodule& posmodule;
};

extern Tf_barcode* f_barcode;
