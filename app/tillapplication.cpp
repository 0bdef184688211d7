#include "app/tillapplication.h"

#include <QDebug>
#include <exception>

#include "platform/dialogs.h"

namespace app {

namespace {

// An error met while the previous one is still on the screen (its message
// box runs events too) is logged only, so that a handler that fails at
// every event cannot stack message boxes without end.
bool showingError = false;

void report(const Outcome& failure) {
    if (showingError) {
        qWarning().noquote() << failure.message() << failure.error();
        return;
    }
    showingError = true;
    ui::show(failure);  // logs it at warning level too
    showingError = false;
}

}  // namespace

QString commandFailedMessage() {
    return QStringLiteral("The command stopped on an error; nothing more of it was done.");
}

TillApplication::TillApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TillApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        report(Outcome::failed(commandFailedMessage(), e));
    } catch (...) {
        report(Outcome::failed(commandFailedMessage(), QStringLiteral("unknown error")));
    }
    return false;
}

}  // namespace app
