/*
 * Holds answers queued by kind and hands them out in reply(), which the ui::Dialogs seam calls for
 * each question. Every question is also kept in asked for later checks.
 */
#include "scripteddialogs.h"

ScriptedDialogs& ScriptedDialogs::answer(const QString& kind, ui::Answer a) {
    queue_.emplace_back(kind, std::move(a));
    return *this;
}

ScriptedDialogs& ScriptedDialogs::ok(const QString& kind, const QString& text) {
    ui::Answer a;
    a.accepted = true;
    a.text = text;
    return answer(kind, a);
}

ScriptedDialogs& ScriptedDialogs::cancel(const QString& kind) {
    return answer(kind, ui::Answer{});
}

ui::Answer ScriptedDialogs::reply(const ui::Question& q) {
    asked << q;
    // Only the front of the queue is examined. It is used when its kind is empty or equals the
    // question's; otherwise the question goes to fallback or to the default.
    for (auto it = queue_.begin(); it != queue_.end(); ++it) {
        if (it->first.isEmpty() || it->first == q.kind) {
            ui::Answer a = it->second;
            queue_.erase(it);
            return a;
        }
        // Answers are taken in order: a message never consumes an answer
        // queued for another kind of question.
        if (q.kind == QLatin1String("message")) break;
        break;
    }
    if (fallback) return fallback(q);
    // Without a fallback, a message counts as accepted and every other question as cancelled.
    ui::Answer none;
    none.accepted = q.kind == QLatin1String("message");
    return none;
}

QStringList ScriptedDialogs::messages() const {
    QStringList out;
    for (const auto& q : asked)
        if (q.kind == QLatin1String("message")) out << q.text;
    return out;
}
