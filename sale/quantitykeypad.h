#pragma once
// The quantity keys of a touch sale screen: a column of the digits "1" to
// "9" (and a hidden "10"), the quantity dialog key and the delete-line key;
// beside it the gram keys "050 g" to "800 g".

#include <QFrame>
#include <QList>

class QPushButton;

namespace touch {

class QuantityKeypad : public QFrame {
    Q_OBJECT
public:
    explicit QuantityKeypad(QWidget* parent);

    QPushButton* ten = nullptr;         // RzBitBtn22 "10", hidden
    QList<QPushButton*> digits;         // "1" .. "9"
    QPushButton* quantity = nullptr;    // RzBitBtn2, the quantity dialog
    QPushButton* deleteLine = nullptr;  // RzBitBtn16

    void applyScale(double k);
};

class GramKeys : public QFrame {
    Q_OBJECT
public:
    explicit GramKeys(QWidget* parent);

    QList<QPushButton*> keys;  // "050 g" .. "800 g"

    void applyScale(double k);
};

}  // namespace touch
