/*
 * Turns the game's looks at the keyboard buffer into log lines, using a small state machine in
 * file-level variables. A look that finds a key, or a changed count, restarts the wait. The first
 * error is kept across the close, so it can still be reported afterwards.
 */
#include "platform/run/ready_log.h"

#include <cerrno>
#include <cstdio>
#include <optional>

#include "platform/machine/keyboard.h"

namespace {

std::FILE* gFile = nullptr;
int gError = 0;
uint32_t gKeysRead = 0;
// The game clock of the first look that found the buffer empty since the last keystroke read.
std::optional<uint32_t> gEmptySince;
// The count of the last line written.
std::optional<uint32_t> gWrittenFor;

void NoteFailure() {
    if (gError == 0) {
        gError = errno != 0 ? errno : EIO;
    }
}

void WriteLine(uint32_t ms) {
    if (std::fprintf(gFile, "%u %u\n", ms, gKeysRead) < 0 || std::fflush(gFile) != 0) {
        NoteFailure();
    }
    gWrittenFor = gKeysRead;
}

}  // namespace

bool OpenReadyLog(const std::string& path) {
    gFile = std::fopen(path.c_str(), "wb");
    gError = gFile == nullptr ? errno : 0;
    gKeysRead = KeystrokesRead();
    gEmptySince.reset();
    gWrittenFor.reset();
    return gFile != nullptr;
}

void NoteKeyboardLook(uint32_t ms, uint32_t keystrokesRead, bool empty) {
    if (gFile == nullptr) {
        return;
    }
    if (!empty || keystrokesRead != gKeysRead) {
        gKeysRead = keystrokesRead;
        gEmptySince.reset();
    }
    if (!empty) {
        return;
    }
    if (!gEmptySince) {
        gEmptySince = ms;
    }
    // With a first empty look at 5000, a look at 5100 writes the line. An unset gWrittenFor
    // differs from any count, so a count of 0 gets its line too.
    if (ms - *gEmptySince >= kSettledMs && gWrittenFor != gKeysRead) {
        WriteLine(ms);
    }
}

int ReadyLogError() {
    return gError;
}

bool CloseReadyLog() {
    if (gFile == nullptr) {
        return gError == 0;
    }
    if (std::fclose(gFile) != 0) {
        NoteFailure();
    }
    // Cleared even after a failed fclose, so a second close does not touch the stream again and
    // just repeats the verdict.
    gFile = nullptr;
    return gError == 0;
}
