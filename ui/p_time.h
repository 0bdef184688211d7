#pragma once
// The time dialog: a time of day, the current time on opening, with keys
// that step hours and minutes for touch use.

#include <QDateTime>
#include <QDialog>
#include <functional>

class QDateTimeEdit;
class QPushButton;

class Tf_time : public QDialog {
    Q_OBJECT
public:
    explicit Tf_time(QWidget* parent = nullptr);
    ~Tf_time() override;

    QDateTimeEdit* RzDateTimeEdit1 = nullptr;
    QPushButton* RzBitBtn1 = nullptr;  // OK
    QPushButton* RzBitBtn2 = nullptr;  // Cancel

    // The till's clock (default: today's date of the data module, the
    // system's time of day).
    std::function<QDateTime()> now;

public slots:
    void step(int seconds);

protected:
    void showEvent(QShowEvent* e) override;
};

extern Tf_time* f_time;
