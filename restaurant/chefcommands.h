#pragma once
// The table bill's chef and cash-drawer commands from its menus and status
// bar: "Change Chef" (a password with the right to reopen bills, then the
// chef picker), "Change Chef  User" (the bill handed to another user) and
// "Hardware Cash open" (the drawer kicked through the printer device).

#include <QByteArray>

#include "platform/outcome.h"

class Tposmodule;
class Trepmodule;
namespace sale {
class TouchSession;
}

namespace restaurant {

// The drawer's control lines: 07 50 00 and 1B 70 00, each ended by CR LF.
QByteArray drawerControlLines();

// "Change Chef": the password box; a user found by the typed password whose
// ESINV is "True" may choose the bill's CHEF on the chef picker, on a
// printed bill too. True when the chef changed.
bool changeChef(sale::TouchSession& s);

// "Change Chef  User": on a bill not printed, for a user who may close
// tables and is not a waiter, the picker on the user names; the chosen name
// becomes the bill's USER_, so the table moves to that user's list. True
// when it changed.
bool changeChefUser(sale::TouchSession& s);

// "Hardware Cash open": with the settings' MYPRN "ON", the control lines to
// "prn". Done without writing when the printer is off.
Outcome hardwareCashOpen(Tposmodule& m);

// "Open Drawer" of the table bill: the control lines to "prn" whatever
// MYPRN holds (a device that cannot be written is logged), then
// "drawer.fr3" printed on the printer the template names (the default one
// when it names none). Failed when the document did not print.
Outcome openTableDrawer(Trepmodule& rep);

}  // namespace restaurant
