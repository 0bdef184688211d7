#pragma once
// The table-number keypad: digits, "-" and the letters A to F.

#include <QDialog>

class QLineEdit;
class QPushButton;

class Tf_tablenoC : public QDialog {
    Q_OBJECT
public:
    explicit Tf_tablenoC(QWidget* parent = nullptr);
    ~Tf_tablenoC() override;

    QLineEdit* Edit1 = nullptr;          // the entry; a caller may preset it
    QPushButton* fcImageBtn1 = nullptr;  // Ok
    QPushButton* fcImageBtn3 = nullptr;  // Cancel
    QPushButton* clearKey = nullptr;     // shows a picture, no caption
    QPushButton* key(const QString& caption) const;

public slots:
    void keyClick(const QString& caption);  // "Clear" for the clearing key

protected:
    void showEvent(QShowEvent* e) override;
};

extern Tf_tablenoC* f_tablenoC;
