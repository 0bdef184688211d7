#pragma once
// The till's start-up and shut-down, shared by main() and by test programs
// that run the same start with their own answerer for the modal questions.

#include <functional>

class Tposmodule;
class Tf_pospr;

namespace ui {
class Dialogs;
}

namespace app {

// Runs the till in the working folder: the single-instance guard, the data
// module's start-up and log-in, the start-up windows and the message loop;
// then the exit (datasets closed, database copied). `dialogs` answers every
// modal question. `whenShown`, when set, runs once the main window is
// shown and the message loop has started. SIGTERM and SIGINT end the till
// as the Exit command does, also while a modal window is open or work runs
// on a thread of its own (it is stopped); the till ends within
// kQuitBoundSeconds of the signal, whatever holds it. Returns the program's
// exit status.
int runTill(ui::Dialogs& dialogs, const std::function<void(Tposmodule&, Tf_pospr&)>& whenShown = {});

inline constexpr int kQuitBoundSeconds = 15;

// The program's last step, after runTill and before the return from main():
// when work that did not stop still holds a thread (a call into the engine
// or the network that never returns), the process ends at once with
// `status` instead of waiting for it in the library shut-downs.
int endTill(int status);

}  // namespace app
