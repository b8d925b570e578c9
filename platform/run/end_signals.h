// The requests that end a run in order, such as SIGINT or SIGTERM on Linux and Ctrl+C or a
// closed console on Windows (signal_catcher.h catches them): each is only noted when it
// arrives, and the run ends at the next move of the game clock, as for a closed window.
#pragma once

// Notes the signal that asks the run to end; the first one noted wins. Safe in a signal
// handler.
void NoteEndSignal(int signal);

// The signal that asked the run to end, or 0; TakeEndSignal also forgets it.
int PendingEndSignal();
int TakeEndSignal();
// True once any of them has come since CatchEndSignals, taken or not.
bool EndSignalCame();
// Forgets any signal noted before the run starts (CatchEndSignals does).
void ForgetEndSignal();

// The exit code of a run ended by the signal: 0 for SIGINT (Ctrl+C, as a closed window),
// 128 + n for the others.
int ExitCodeAfterSignal(int signal);
