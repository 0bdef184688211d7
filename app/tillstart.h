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
// as the Exit command does, also while a modal window is open. Returns the
// program's exit status.
int runTill(ui::Dialogs& dialogs, const std::function<void(Tposmodule&, Tf_pospr&)>& whenShown = {});

}  // namespace app
