#include "ui/widgetdialogs.h"

#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>

namespace ui {

namespace {

QString captionOf(const Question& q) {
    return q.caption.isEmpty() ? QApplication::applicationDisplayName() : q.caption;
}

Answer messageBox(const Question& q) {
    QMessageBox::Icon icon = QMessageBox::Information;
    if (q.icon == Icon::Warning) icon = QMessageBox::Warning;
    if (q.icon == Icon::Error) icon = QMessageBox::Critical;
    QMessageBox box(icon, captionOf(q), q.text, QMessageBox::Ok, QApplication::activeWindow());
    box.exec();
    Answer a;
    a.accepted = true;
    return a;
}

Answer yesNo(const Question& q) {
    Answer a;
    a.accepted = QMessageBox::question(QApplication::activeWindow(), captionOf(q), q.text,
                                       QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
    return a;
}

Answer textBox(const Question& q, QLineEdit::EchoMode mode) {
    Answer a;
    bool ok = false;
    const QString prompt =
        q.text.isEmpty() && mode == QLineEdit::Password ? QStringLiteral("Password:") : q.text;
    a.text = QInputDialog::getText(QApplication::activeWindow(), captionOf(q), prompt, mode,
                                   q.extra.value(QStringLiteral("value")).toString(), &ok);
    a.accepted = ok;
    return a;
}

}  // namespace

WidgetDialogs::WidgetDialogs() {
    add(QStringLiteral("message"), messageBox);
    add(QStringLiteral("confirm"), yesNo);
    add(QStringLiteral("input"), [](const Question& q) { return textBox(q, QLineEdit::Normal); });
    add(QStringLiteral("password"), [](const Question& q) { return textBox(q, QLineEdit::Password); });
    add(QStringLiteral("keypad"), [](const Question& q) { return textBox(q, QLineEdit::Password); });
    registerUserDialogs(*this);
    registerSharedDialogs(*this);
}

Answer WidgetDialogs::reply(const Question& q) {
    auto it = handlers_.find(q.kind);
    if (it != handlers_.end()) return it.value()(q);
    QMessageBox::information(QApplication::activeWindow(), captionOf(q),
                             QStringLiteral("This function is not available yet."));
    return {};
}

}  // namespace ui
