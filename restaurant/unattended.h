#pragma once
// Work that runs with nobody at the till (the mobile-order poller): what
// the till would say in a message box is collected instead, because a
// modal box would stop the work until somebody closed it.

#include <QStringList>

#include "platform/dialogs.h"

namespace restaurant {

// While it lives, messages go to `said` and every question is answered No
// (Cancel). The dialogs in place before come back when it goes.
class UnattendedDialogs : public ui::Dialogs {
public:
    UnattendedDialogs();
    ~UnattendedDialogs() override;
    UnattendedDialogs(const UnattendedDialogs&) = delete;
    UnattendedDialogs& operator=(const UnattendedDialogs&) = delete;

    QStringList said;

protected:
    ui::Answer reply(const ui::Question& q) override;

private:
    ui::Dialogs* previous_;
};

}  // namespace restaurant
