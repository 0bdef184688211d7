#pragma once
// Every modal question the till asks goes through this one seam: message
// boxes, yes/no questions, the password keypad, input boxes and pickers.
// The program installs the real windows; tests install a scripted answerer
// that replies in order and records what was asked.

#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <optional>

#include "platform/outcome.h"

namespace ui {

enum class Icon { Information, Warning, Error, Question };
// The buttons of a confirmation; the first accepts.
enum class Buttons { OkCancel, YesNo };
QStringList buttonNames(Buttons buttons);

struct Question {
    QString kind;  // "message", "confirm", "keypad", "password", "input", or a window's name
    QString caption;
    QString text;  // message text or prompt
    Icon icon = Icon::Information;
    QStringList choices;  // a "confirm" must name its buttons (see buttonNames)
    QVariantMap extra;    // anything a particular window needs
};

struct Answer {
    bool accepted = false;  // OK / Yes
    QString text;           // typed text
    int index = -1;         // chosen entry
    QVariantMap extra;
};

class Dialogs {
public:
    virtual ~Dialogs() = default;
    // Asks through reply(). While the active window carries the translator,
    // the question's caption and text are put into its language first, so a
    // translated window's messages speak the window's language; the choices
    // are left as they are (they may be data: printers, items).
    Answer ask(const Question& q);

    // Conveniences over ask().
    void message(const QString& text, Icon icon = Icon::Information, const QString& caption = {});
    // A confirmation states its icon and buttons: a "confirm" question
    // that names no buttons is not shown, logged and answered no.
    bool confirm(Icon icon, Buttons buttons, const QString& text, const QString& caption = {});
    // The full-screen password keypad; nothing on Cancel.
    std::optional<QString> keypad(const QString& caption = {});
    // The one-line password box ("*" for typed characters); nothing on Cancel.
    std::optional<QString> password(const QString& prompt, const QString& caption = {});
    std::optional<QString> input(const QString& caption, const QString& prompt, const QString& value = {});

protected:
    // Shows the question (or answers it) as asked.
    virtual Answer reply(const Question& q) = 0;
};

// Shows an outcome that is not done: a refusal as a warning with its
// message, a failure as an error with what failed and, below it, the error
// (also logged at warning level). Gives outcome.ok().
bool show(const Outcome& outcome, const QString& caption = {});

// The installed answerer. Without one, questions are answered "cancel" and
// messages go to the log, so a headless run never blocks.
Dialogs& dialogs();
void setDialogs(Dialogs* d);

}  // namespace ui
