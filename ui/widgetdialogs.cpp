#include "ui/widgetdialogs.h"

#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>

namespace ui {

Answer WidgetDialogs::ask(const Question& q) {
    Answer a;
    QWidget* parent = QApplication::activeWindow();
    const QString caption = q.caption.isEmpty() ? QApplication::applicationDisplayName() : q.caption;
    if (q.kind == QLatin1String("message")) {
        QMessageBox::Icon icon = QMessageBox::Information;
        if (q.icon == Icon::Warning) icon = QMessageBox::Warning;
        if (q.icon == Icon::Error) icon = QMessageBox::Critical;
        QMessageBox box(icon, caption, q.text, QMessageBox::Ok, parent);
        box.exec();
        a.accepted = true;
    } else if (q.kind == QLatin1String("confirm")) {
        a.accepted = QMessageBox::question(parent, caption, q.text, QMessageBox::Yes | QMessageBox::No) ==
                     QMessageBox::Yes;
    } else if (q.kind == QLatin1String("keypad") || q.kind == QLatin1String("password")) {
        bool ok = false;
        const QString prompt = q.text.isEmpty() ? QStringLiteral("Password:") : q.text;
        a.text = QInputDialog::getText(parent, caption, prompt, QLineEdit::Password, QString(), &ok);
        a.accepted = ok;
    } else if (q.kind == QLatin1String("input")) {
        bool ok = false;
        a.text = QInputDialog::getText(parent, caption, q.text, QLineEdit::Normal,
                                       q.extra.value(QStringLiteral("value")).toString(), &ok);
        a.accepted = ok;
    } else {
        QMessageBox::information(parent, caption, QStringLiteral("This function is not available yet."));
    }
    return a;
}

}  // namespace ui
