// Catches what asks the program to end and notes it for the run (end_signals.h). On Linux:
// SIGINT, SIGTERM, SIGHUP and SIGQUIT, while SIGPIPE and SIGXFSZ are ignored, so that a closed
// pipe or a file-size limit fails the write instead of killing the program. On Windows:
// Ctrl+C, Ctrl+Break, a closed console, logging off and shutting down.
#pragma once

void CatchEndSignals();
