#pragma once
// The till's small message box: one message and OK.

#include <QDialog>

class QLabel;
class QPushButton;

class Tf_msgdlg : public QDialog {
    Q_OBJECT
public:
    explicit Tf_msgdlg(QWidget* parent = nullptr);
    ~Tf_msgdlg() override;

    QLabel* mymsg = nullptr;  // the message, set by the caller
    QPushButton* RzBitBtn1 = nullptr;
};

extern Tf_msgdlg* f_msgdlg;
