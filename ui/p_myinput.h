#pragma once
// The one-line input box: a prompt, an edit, OK and Cancel, with a number
// pad for touch use.

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
namespace ui {
class EntryPad;
}

class Tf_myinput : public QDialog {
    Q_OBJECT
public:
    explicit Tf_myinput(QWidget* parent = nullptr);
    ~Tf_myinput() override;

    QLabel* mytxt = nullptr;  // the prompt, set by the caller
    QLabel* mttxt = nullptr;  // stays empty
    QLineEdit* RzEdit1 = nullptr;
    QPushButton* RzBitBtn1 = nullptr;  // OK
    QPushButton* RzBitBtn2 = nullptr;  // Cancel
    ui::EntryPad* pad = nullptr;

protected:
    void showEvent(QShowEvent* e) override;
};

extern Tf_myinput* f_myinput;
