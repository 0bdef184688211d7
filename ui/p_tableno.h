#pragma once
// The number keypad with weight keys: quantities, discounts, guests.

#include <QDialog>

class QLineEdit;
class QPushButton;

class Tf_tableno : public QDialog {
    Q_OBJECT
public:
    explicit Tf_tableno(QWidget* parent = nullptr);
    ~Tf_tableno() override;

    QLineEdit* Edit1 = nullptr;        // the entry, read by the caller after OK
    QPushButton* RzBitBtn1 = nullptr;  // OK
    QPushButton* RzBitBtn2 = nullptr;  // Cancel
    // The key with `caption` ("1", ".", "Clear", "300 g" ...).
    QPushButton* key(const QString& caption) const;

public slots:
    void keyClick(const QString& caption);

protected:
    void showEvent(QShowEvent* e) override;
};

extern Tf_tableno* f_tableno;
