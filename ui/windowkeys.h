#pragma once
// Which keys a window binds to commands of its own: the shortcuts of its
// actions and of its QShortcut objects, as long as they are enabled. The
// program-wide hot keys leave such a key to the window.

#include <QKeyCombination>

class QObject;
class QWidget;

namespace ui {

// `window` has an enabled action or shortcut of its own on `key`.
bool windowBindsKey(const QWidget* window, QKeyCombination key);
// The same for the window of `receiver` (a widget or a window of it); false
// for anything else.
bool receiverWindowBindsKey(QObject* receiver, QKeyCombination key);

}  // namespace ui
