/*
 * Sends the signals that end a run to NoteEndSignal and has the system discard those a failed
 * write raises.
 */
#include "platform/run/signal_catcher.h"

#include <csignal>

#include "platform/run/end_signals.h"

namespace {

constexpr int kEndSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr int kIgnoredSignals[] = {SIGPIPE, SIGXFSZ};

void Install(int signal, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(signal, &action, nullptr);
}

}  // namespace

void CatchEndSignals() {
    // Cleared first, so that a signal arriving while the handlers go in is kept.
    ForgetEndSignal();
    for (int signal : kEndSignals) {
        Install(signal, NoteEndSignal);
    }
    for (int signal : kIgnoredSignals) {
        Install(signal, SIG_IGN);
    }
}
