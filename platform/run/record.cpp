/*
 * Gathers keystrokes as script lines in memory, and writes them in one go when WriteRecord is
 * called. The seed is asked for when the text is built, not when recording starts.
 */
#include "platform/run/record.h"

#include <sstream>

#include "platform/machine/random.h"
#include "platform/run/keyscript.h"
#include "platform/run/output_file.h"

namespace {

std::ostringstream gRecord;
bool gRecording = false;

}  // namespace

void StartRecord(bool recording) {
    gRecording = recording;
}

void RecordKeystroke(uint64_t ms, Keystroke key) {
    if (gRecording) {
        gRecord << "at " << ms << ' ' << KeystrokeToken(key) << '\n';
    }
}

std::string RecordText() {
    return "# PALVEK key record: play it again with --headless --keys\n"
           "seed " +
           std::to_string(RandomSeed()) + "\n" + gRecord.str();
}

bool WriteRecord(const std::string& path) {
    // A run without a record counts as a success, so FinishPlatform does not turn its exit code
    // into an error.
    if (!gRecording || path.empty()) {
        return true;
    }
    return WriteOutput("record", path, RecordText());
}
