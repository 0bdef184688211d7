#pragma once
// A scripted answerer for tests: replies to questions in the order queued
// and records every question asked.

#include <QList>
#include <deque>
#include <functional>

#include "platform/dialogs.h"

class ScriptedDialogs : public ui::Dialogs {
public:
    ScriptedDialogs() { ui::setDialogs(this); }
    ~ScriptedDialogs() override { ui::setDialogs(nullptr); }

    // Queue an answer for the next question of `kind` ("" = any kind).
    // Messages need no answer unless one is queued for them.
    ScriptedDialogs& answer(const QString& kind, ui::Answer a);
    ScriptedDialogs& ok(const QString& kind, const QString& text = {});
    ScriptedDialogs& cancel(const QString& kind);

    QList<ui::Question> asked;
    // Texts of the messages shown, in order.
    QStringList messages() const;
    // Called for a question with no queued answer (default: cancel).
    std::function<ui::Answer(const ui::Question&)> fallback;

protected:
    // Records the question as the program asked it (translated when the
    // active window carries the translator) and answers from the queue.
    ui::Answer reply(const ui::Question& q) override;

private:
    std::deque<std::pair<QString, ui::Answer>> queue_;
};
