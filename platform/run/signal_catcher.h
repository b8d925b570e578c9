// Catches what asks the program to end and notes it for the run (end_signals.h). On Linux:
// SIGINT, SIGTERM, SIGHUP and SIGQUIT, while SIGPIPE and SIGXFSZ are ignored, so that a closed
// pipe or a file-size limit fails the write instead of killing the program. On Windows:
// Ctrl+C, Ctrl+Break, a closed console, logging off and shutting down.
#pragma once

void CatchEndSignals();

// Windows ends a program soon after it has answered a closed console, a log-off or a
// shut-down, and after five seconds in any case: the answer waits this long at most while the
// run ends in order on its own thread (the run's exit ends the program before that).
inline constexpr unsigned kEndInOrderMs = 4500;
