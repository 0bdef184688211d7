#pragma once
// A write to a pipe or a socket whose reader has gone raises SIGPIPE, which
// ends a program that does not handle it: a drawer device on a pipe, a peer
// that hangs up. The till ignores the signal for the whole process, so that
// such a write fails with EPIPE and is reported like any other failed write.
// Programs the till starts get the signal's default back: QProcess restores
// it in the child before running the program.

namespace platform {

// Ignores SIGPIPE in the whole process. Call at the start of main().
void ignoreBrokenPipes();

}  // namespace platform
