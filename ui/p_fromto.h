#pragma once
// The date-range dialog: a first and a last day, both today on opening.

#include <QDate>
#include <QDialog>
#include <functional>

class QDateEdit;
class QPushButton;

class Tf_fromto : public QDialog {
    Q_OBJECT
public:
    explicit Tf_fromto(QWidget* parent = nullptr);
    ~Tf_fromto() override;

    QDateEdit* fromdate = nullptr;
    QDateEdit* todate = nullptr;
    QPushButton* RzBitBtn1 = nullptr;  // OK
    QPushButton* RzBitBtn2 = nullptr;  // Cancel

    // The till's calendar (default: the data module's, else the system's).
    std::function<QDate()> today;

protected:
    void showEvent(QShowEvent* e) override;
};

extern Tf_fromto* f_fromto;
