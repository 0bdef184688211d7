#pragma once
// The quantity keys of a touch sale screen: a column of the digits "1" to
// "9" (and a hidden "10"), the quantity dialog key and the delete-line key;
// beside it the gram keys ("050 g" to "800 g" unless the screen names its
// own).

#include <QFrame>
#include <QList>
#include <QStringList>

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
    // The 50-gram key is RzBitBtn26 whether its caption reads "050 g" or
    // "50 g".
    static QStringList touchCaptions();
    explicit GramKeys(QWidget* parent, const QStringList& captions = touchCaptions());

    QList<QPushButton*> keys;

    void applyScale(double k);
};

}  // namespace touch
