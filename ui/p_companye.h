#pragma once
// The external-company amount dialog, created at start-up and reused: the
// amount typed (or keyed in on its pad) and shown large.

#include <QDialog>
#include <optional>

#include "data/money.h"

class QLabel;
class QLineEdit;
class QPushButton;
namespace ui {
class EntryPad;
}

class Tf_mycompany : public QDialog {
    Q_OBJECT
public:
    explicit Tf_mycompany(QWidget* parent = nullptr);
    ~Tf_mycompany() override;

    // The amount in the edit; nothing while its text is not a number.
    std::optional<Money> value() const;

    QLineEdit* RzNumericEdit1 = nullptr;
    QLabel* Label2 = nullptr;  // the amount, large
    QPushButton* okButton = nullptr;
    QPushButton* cancelButton = nullptr;
    ui::EntryPad* pad = nullptr;

public slots:
    void RzNumericEdit1Change();
    void accept() override;  // only with an amount that reads as a number

protected:
    void showEvent(QShowEvent* e) override;
};

extern Tf_mycompany* f_mycompany;
