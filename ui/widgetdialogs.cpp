/*
 * Answers modal questions by looking up each question's kind in a table of handlers. The message,
 * confirm, input, password and keypad kinds are built in, and the area registrations called by the
 * constructor can add kinds or replace these. Each built-in handler builds a Qt message or input
 * box over the active window, translates its standard button captions when that window is
 * translated, runs the box modally and turns the result into an Answer. A kind with no handler
 * gets an information box and a default Answer.
 */
#include "ui/widgetdialogs.h"

#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <utility>

#include "platform/translator.h"
#include "platform/windowtexts.h"

namespace ui {

namespace {

// The standard buttons' captions, in the language of a translated window
// that asks.
const QString kOk = platform::windowText("OK");
const QString kCancel = platform::windowText("Cancel");
const QString kYes = platform::windowText("Yes");
const QString kNo = platform::windowText("No");

// Whether to translate is decided when the box is built, by the window that is active at that
// moment.
QString buttonText(const QString& caption) {
    const platform::Translator& t = platform::translator();
    return t.isActiveWindowTranslated() ? t.tr(caption) : caption;
}

void translateButtons(QMessageBox& box) {
    const std::pair<QMessageBox::StandardButton, const QString*> names[] = {{QMessageBox::Ok, &kOk},
                                                                            {QMessageBox::Cancel, &kCancel},
                                                                            {QMessageBox::Yes, &kYes},
                                                                            {QMessageBox::No, &kNo}};
    // button() returns null for buttons the box lacks, so only the buttons present are relabelled.
    for (const auto& [which, name] : names)
        if (QAbstractButton* b = box.button(which)) b->setText(buttonText(*name));
}

QString captionOf(const Question& q) {
    // An empty caption falls back to the application's display name.
    return q.caption.isEmpty() ? QApplication::applicationDisplayName() : q.caption;
}

QMessageBox::Icon boxIcon(Icon icon) {
    switch (icon) {
        case Icon::Information:
            return QMessageBox::Information;
        case Icon::Warning:
            return QMessageBox::Warning;
        case Icon::Error:
            return QMessageBox::Critical;
        case Icon::Question:
            return QMessageBox::Question;
    }
    // Reached only for a value outside the enumeration.
    return QMessageBox::Information;
}

Answer messageBox(const Question& q) {
    QMessageBox box(boxIcon(q.icon), captionOf(q), q.text, QMessageBox::Ok, QApplication::activeWindow());
    translateButtons(box);
    box.exec();
    Answer a;
    // A message box always answers accepted, however it was closed.
    a.accepted = true;
    return a;
}

// The buttons the caller names: the first accepts, the others decline.
// "OK", "Cancel", "Yes" and "No" are the system's own buttons. The seam
// asks no confirmation that names none.
Answer confirmation(const Question& q) {
    QMessageBox box(boxIcon(q.icon), captionOf(q), q.text, QMessageBox::NoButton,
                    QApplication::activeWindow());
    const QStringList& names = q.choices;
    QAbstractButton* accept = nullptr;
    QAbstractButton* last = nullptr;
    for (const QString& name : names) {
        const bool first = !accept;
        QAbstractButton* b = nullptr;
        if (name.compare(QLatin1String("OK"), Qt::CaseInsensitive) == 0)
            b = box.addButton(QMessageBox::Ok);
        else if (name.compare(QLatin1String("Cancel"), Qt::CaseInsensitive) == 0)
            b = box.addButton(QMessageBox::Cancel);
        else if (name.compare(QLatin1String("Yes"), Qt::CaseInsensitive) == 0)
            b = box.addButton(QMessageBox::Yes);
        else if (name.compare(QLatin1String("No"), Qt::CaseInsensitive) == 0)
            b = box.addButton(QMessageBox::No);
        else
            b = box.addButton(name, first ? QMessageBox::AcceptRole : QMessageBox::RejectRole);
        if (first) accept = b;
        last = b;
    }
    translateButtons(box);
    box.setDefaultButton(qobject_cast<QPushButton*>(accept));
    // Escape and the close box decline.
    box.setEscapeButton(names.size() > 1 ? last : accept);
    box.exec();
    Answer a;
    // Only the first named button counts as accepted, whatever its name: with No named first,
    // clicking No gives accepted, and with a single name, Escape and the close box also answer
    // accepted.
    a.accepted = box.clickedButton() == accept;
    return a;
}

Answer textBox(const Question& q, QLineEdit::EchoMode mode) {
    Answer a;
    const QString prompt =
        q.text.isEmpty() && mode == QLineEdit::Password ? QStringLiteral("Password:") : q.text;
    QInputDialog box(QApplication::activeWindow());
    box.setWindowTitle(captionOf(q));
    box.setLabelText(prompt);
    box.setTextEchoMode(mode);
    // The entry starts with the question's "value" extra, and is empty if that is missing.
    box.setTextValue(q.extra.value(QStringLiteral("value")).toString());
    box.setOkButtonText(buttonText(kOk));
    box.setCancelButtonText(buttonText(kCancel));
    a.accepted = box.exec() == QDialog::Accepted;
    if (a.accepted) a.text = box.textValue();
    return a;
}

}  // namespace

WidgetDialogs::WidgetDialogs() {
    add(QStringLiteral("message"), messageBox);
    add(QStringLiteral("confirm"), confirmation);
    add(QStringLiteral("input"), [](const Question& q) { return textBox(q, QLineEdit::Normal); });
    add(QStringLiteral("password"), [](const Question& q) { return textBox(q, QLineEdit::Password); });
    // Keypad questions get a password text box unless a registration replaces it.
    add(QStringLiteral("keypad"), [](const Question& q) { return textBox(q, QLineEdit::Password); });
    // The area registrations run after the built-ins, so one that adds an existing kind replaces
    // it.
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
