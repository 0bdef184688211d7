#include <QApplication>
#include <QLineEdit>

#include "ui/p_pasdlg.h"
#include "ui/widgetdialogs.h"

namespace ui {

namespace {

// The full-screen password keypad: a new window for every question, freed
// when it has been read.
Answer passwordKeypad(const Question& q) {
    Tf_passdlg dlg(QApplication::activeWindow());
    if (!q.caption.isEmpty()) dlg.setWindowTitle(q.caption);
    dlg.setPrompt(q.text);
    f_passdlg = &dlg;
    Answer a;
    a.accepted = dlg.exec() == QDialog::Accepted;
    a.text = dlg.Password->text();
    f_passdlg = nullptr;
    return a;
}

// The one-line password box.
Answer passwordBox(const Question& q) {
    TPasswordDialog dlg(QApplication::activeWindow());
    if (!q.caption.isEmpty()) dlg.setWindowTitle(q.caption);
    dlg.setPrompt(q.text);
    Answer a;
    a.accepted = dlg.exec() == QDialog::Accepted;
    a.text = dlg.Password->text();
    return a;
}

}  // namespace

// The password keypad and the one-line password box.
void registerUserDialogs(WidgetDialogs& d) {
    d.add(QStringLiteral("keypad"), passwordKeypad);
    d.add(QStringLiteral("password"), passwordBox);
}

}  // namespace ui
