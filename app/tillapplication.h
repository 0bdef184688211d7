#pragma once
// The till's application object. Its event delivery is the one edge of the
// event loop: an exception that leaves an event handler (a slot, a key or
// paint handler, a timer) is logged at warning level and shown to the user
// as a failure through ui::show, and the till goes on with the next event.

#include <QApplication>

namespace app {

class TillApplication : public QApplication {
public:
    TillApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

// What the user reads above the error when a command stopped on one.
QString commandFailedMessage();

}  // namespace app
