// The signals that end a run in order: SIGINT, SIGTERM, SIGHUP and SIGQUIT are only noted
// when they arrive, and the run ends at the next move of the game clock, as for a closed
// window. SIGPIPE and SIGXFSZ are ignored, so that a closed pipe or a file-size limit fails
// the write instead of killing the program.
#pragma once

void CatchEndSignals();

// The signal that asked the run to end, or 0; TakeEndSignal also forgets it.
int PendingEndSignal();
int TakeEndSignal();
// True once any of them has come since CatchEndSignals, taken or not.
bool EndSignalCame();

// The exit code of a run ended by the signal: 0 for SIGINT (Ctrl+C, as a closed window),
// 128 + n for the others.
int ExitCodeAfterSignal(int signal);
