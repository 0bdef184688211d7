/*
 * Routes every modal question through one installed Dialogs answerer, or through a fallback that
 * only logs. Each convenience builds a Question of its kind and passes it to ask(). ask() holds
 * back a confirmation that has no buttons, translates the caption and text when the active window
 * is translated, and then hands the question to the subclass's reply(). show() maps an Outcome
 * onto a warning or error message.
 */
#include "platform/dialogs.h"

#include <QDebug>

#include "platform/translator.h"

namespace ui {
namespace {

// Logs the question and returns a default Answer (not accepted). So confirm() gives false, and
// keypad(), password() and input() give nothing.
class NoDialogs : public Dialogs {
protected:
    Answer reply(const Question& q) override {
        qWarning().noquote() << "[" + q.kind + "]" << q.caption << q.text;
        return {};
    }
};

NoDialogs noDialogs;
// Never null, because setDialogs(nullptr) puts the fallback back. The installed answerer is only
// pointed to, never deleted here, so it must outlive its use.
Dialogs* current = &noDialogs;

}  // namespace

Dialogs& dialogs() {
    return *current;
}
void setDialogs(Dialogs* d) {
    current = d ? d : &noDialogs;
}

bool show(const Outcome& outcome, const QString& caption) {
    switch (outcome.kind()) {
    case Outcome::Kind::Done:
        return true;
    case Outcome::Kind::Refused:
        dialogs().message(outcome.message(), Icon::Warning, caption);
        return false;
    case Outcome::Kind::Failed:
        qWarning().noquote() << outcome.message() << outcome.error();
        dialogs().message(outcome.text(), Icon::Error, caption);
        return false;
    }
    // Reached only for a kind outside the three listed.
    return false;
}

QStringList buttonNames(Buttons buttons) {
    switch (buttons) {
    case Buttons::OkCancel:
        return {QStringLiteral("OK"), QStringLiteral("Cancel")};
    case Buttons::YesNo:
        return {QStringLiteral("Yes"), QStringLiteral("No")};
    }
    return {};
}

Answer Dialogs::ask(const Question& q) {
    // buttonNames() returns no names for a Buttons value it does not list. Such a confirmation is
    // logged and answered with accepted false.
    if (q.kind == QLatin1String("confirm") && q.choices.isEmpty()) {
        qCritical().noquote() << "a confirmation that names no buttons was not asked:" << q.text;
        return {};
    }
    const platform::Translator& t = platform::translator();
    if (!t.isActiveWindowTranslated()) return reply(q);
    Question translated = q;
    translated.caption = t.tr(q.caption);
    translated.text = t.tr(q.text);
    return reply(translated);
}

void Dialogs::message(const QString& text, Icon icon, const QString& caption) {
    Question q;
    q.kind = QStringLiteral("message");
    q.text = text;
    q.icon = icon;
    q.caption = caption;
    ask(q);
}

bool Dialogs::confirm(Icon icon, Buttons buttons, const QString& text, const QString& caption) {
    Question q;
    q.kind = QStringLiteral("confirm");
    q.text = text;
    q.icon = icon;
    q.choices = buttonNames(buttons);
    q.caption = caption;
    return ask(q).accepted;
}

std::optional<QString> Dialogs::keypad(const QString& caption) {
    Question q;
    q.kind = QStringLiteral("keypad");
    q.caption = caption;
    const Answer a = ask(q);
    if (!a.accepted) return std::nullopt;
    return a.text;
}

std::optional<QString> Dialogs::password(const QString& prompt, const QString& caption) {
    Question q;
    q.kind = QStringLiteral("password");
    q.text = prompt;
    q.caption = caption;
    const Answer a = ask(q);
    if (!a.accepted) return std::nullopt;
    return a.text;
}

std::optional<QString> Dialogs::input(const QString& caption, const QString& prompt, const QString& value) {
    Question q;
    q.kind = QStringLiteral("input");
    q.caption = caption;
    q.text = prompt;
    // The starting text travels in extra under "value". The typed result comes back in
    // Answer::text.
    q.extra.insert(QStringLiteral("value"), value);
    const Answer a = ask(q);
    if (!a.accepted) return std::nullopt;
    return a.text;
}

}  // namespace ui
