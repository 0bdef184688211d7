#pragma once
// The full-screen password keypad and the one-line password box. Neither
// checks anything: the caller reads the typed text and looks it up.

#include <QDialog>
#include <QList>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

class Tf_passdlg : public QDialog {
    Q_OBJECT
public:
    explicit Tf_passdlg(QWidget* parent = nullptr);

    // A line above the entry saying what the password is for (the caption
    // "Password" when empty).
    void setPrompt(const QString& prompt);

    QFrame* Panel1 = nullptr;  // the keypad, kept in the middle of the window
    QLabel* Label1 = nullptr;
    QLineEdit* Password = nullptr;     // "*" for every character
    QList<QPushButton*> digitButtons;  // "0" to "9", then "10"
    QPushButton* ButtonClear = nullptr;
    QPushButton* ButtonOK = nullptr;
    QPushButton* ButtonCancel = nullptr;

private slots:
    void DigitClick();
    void ButtonClearClick();

protected:
    void showEvent(QShowEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
};

// The keypad while it is shown; empty otherwise.
extern Tf_passdlg* f_passdlg;

// The one-line password box "Password Dialog": a prompt, an entry that shows
// "*" for every character, "OK" and "Cancel".
class TPasswordDialog : public QDialog {
    Q_OBJECT
public:
    explicit TPasswordDialog(QWidget* parent = nullptr);
    void setPrompt(const QString& prompt);

    QLabel* Prompt = nullptr;
    QLineEdit* Password = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
};
