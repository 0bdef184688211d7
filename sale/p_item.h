#pragma once
// "Item Design": an item card's description, colour, kitchen station, price
// and order, changed on the back office and copied to the till's STOCK row.

#include <QDialog>
#include <memory>

class Dataset;
class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class Tposmodule;

class Tf_item : public QDialog {
    Q_OBJECT
public:
    Tf_item(Tposmodule& module, const QString& item, QWidget* parent = nullptr);
    ~Tf_item() override;

    // The kitchen stations the "Printer" row offers.
    static const QStringList& stations();

    std::unique_ptr<Dataset> Query1;  // the item on the back office (cached updates)
    QLineEdit* DESCR1 = nullptr;
    QPushButton* OFRE = nullptr;  // the colour; a tap opens the colour dialog
    QComboBox* MYPRN = nullptr;
    QLineEdit* POSPRICE1 = nullptr;
    QSpinBox* POSORDER = nullptr;
    QPushButton* RzBitBtn1 = nullptr;  // "Save All"
    QPushButton* RzBitBtn2 = nullptr;  // "Cancel"

    // The colour as the item stores it (0x00BBGGRR).
    int colour() const { return colour_; }
    void setColour(int bgr);

public slots:
    void RzBitBtn1Click();
    void RzBitBtn2Click();
    void ColourClick();

private:
    void load();
    // The rows into Query1's cache; false (the cashier told) when a value
    // cannot be read.
    bool store();
    Tposmodule& posmodule;
    int colour_ = 0;
};

extern Tf_item* f_item;
