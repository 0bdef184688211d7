#pragma once
// Process-wide set-up for tests, called from a test's initTestCase().

// Gives the process private folders where it needs them and nothing is set
// yet: FIREBIRD_LOCK (the embedded engine's lock files) and XDG_RUNTIME_DIR
// (mode 0700, as Qt wants it). The folders live until the process ends; the
// embedded engine reads FIREBIRD_LOCK once, at the first attach, so one
// folder serves every test function of the process. Calling it again does
// nothing. With a QApplication running it also sets the program's look and
// window rules, as main() does.
void initTestEnvironment();
