#include "platform/run/session.h"

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/machine/bgi.h"
#include "platform/machine/clock.h"
#include "platform/machine/program.h"
#include "platform/machine/random.h"
#include "platform/run/backend.h"
#include "platform/run/keyscript.h"
#include "platform/run/options.h"
#include "platform/run/screenshot.h"

namespace {

constexpr int kExitUsage = 64;
constexpr int kExitScriptEnded = 125;

std::ofstream gSoundLog;
std::ostringstream gRecord;
bool gRecording = false;
bool gNoDisplay = false;
volatile std::sig_atomic_t gInterrupted = 0;

// Installed when a window was asked for but none can be opened: detection finds no adapter.
class NoDisplayBackend final : public Backend {
  public:
    void WaitForGameClock(uint32_t) override {}
    void Poll() override {}
    void Speaker(uint32_t, int32_t) override {}
    int16_t DetectedAdapter() override { return kGrNotDetected; }
    void Shutdown() override {}
};

void OnInterrupt(int) {
    gInterrupted = 1;
}

int UsageError(const std::string& message) {
    std::fprintf(stderr, "palvek: %s\n", message.c_str());
    return kExitUsage;
}

bool ReadWholeFile(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    // A directory opens as a stream on Linux but reads nothing.
    if (!in || std::filesystem::is_directory(path)) {
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    out = text.str();
    return !in.bad();
}

std::unique_ptr<Backend> ChooseBackend(const PlatformOptions& options) {
    if (options.headless) {
        return MakeHeadlessBackend();
    }
    if (auto window = MakeSdlBackend(options)) {
        return window;
    }
    gNoDisplay = true;
    return std::make_unique<NoDisplayBackend>();
}

void WriteRecordFile() {
    const std::string& path = CurrentOptions().recordFile;
    if (!gRecording || path.empty()) {
        return;
    }
    std::ofstream out(path, std::ios::binary);
    out << "# PALVEK key record: play it again with --headless --keys\n";
    out << "seed " << RandomSeed() << "\n";
    out << gRecord.str();
    if (!out) {
        std::fprintf(stderr, "palvek: the record file %s could not be written\n", path.c_str());
    }
}

}  // namespace

int StartPlatform(int argc, char** argv) {
    PlatformOptions options;
    try {
        options = ParseOptions(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const OptionsError& e) {
        return UsageError(e.message + " (palvek --help lists the options)");
    }
    if (options.help) {
        std::fputs(UsageText().c_str(), stdout);
        return 0;
    }
    if (options.version) {
        std::printf("PALVEK %s\n", PALVEK_VERSION);
        return 0;
    }
    if (!options.directory.empty() && ::chdir(options.directory.c_str()) != 0) {
        return UsageError("cannot change to the directory " + options.directory);
    }
    KeyScript script;
    if (!options.keysFile.empty()) {
        std::string text;
        if (!ReadWholeFile(options.keysFile, text)) {
            return UsageError("cannot read the key script " + options.keysFile);
        }
        try {
            script = ParseKeyScript(text);
        } catch (const ScriptError& e) {
            return UsageError(options.keysFile + " line " + std::to_string(e.line) + ": '" +
                              e.token + "' " + e.reason);
        }
    }
    if (!options.soundLogFile.empty()) {
        gSoundLog.open(options.soundLogFile, std::ios::binary | std::ios::trunc);
        if (!gSoundLog) {
            return UsageError("cannot write the sound log " + options.soundLogFile);
        }
    }
    gRecording = !options.recordFile.empty();
    std::signal(SIGXFSZ, SIG_IGN);  // a file-size limit must fail the write, not kill the game
    std::signal(SIGINT, OnInterrupt);
    SetCurrentOptions(options);
    SetScriptSeed(script.seed);
    StartKeyScript(std::move(script));
    InstallBackend(ChooseBackend(options));
    return -1;
}

int FinishPlatform(int code) {
    const std::string& shot = CurrentOptions().screenshotFile;
    if (!shot.empty()) {
        WriteScreenshot(shot, VisibleScreen());
    }
    gSoundLog.close();
    WriteRecordFile();
    CurrentBackend().Shutdown();
    return code;
}

void CheckEndOfRun() {
    if (gInterrupted) {
        gInterrupted = 0;
        throw WindowClosed{};
    }
    if (!CurrentOptions().headless || !KeyScriptFinished()) {
        return;
    }
    const uint32_t idle = GameClockMs() - KeyScriptFinishedAt();
    if (idle >= CurrentOptions().lingerMs) {
        std::fprintf(stderr,
                     "palvek: the key script ended at %u ms and the program was still running at "
                     "%u ms; run ended\n",
                     KeyScriptFinishedAt(), GameClockMs());
        throw ProgramHalt{kExitScriptEnded};
    }
}

void LogSpeakerTone(int32_t hz) {
    if (gSoundLog.is_open()) {
        gSoundLog << GameClockMs() << ' ' << hz << '\n';
    }
}

void LogSpeakerOff() {
    if (gSoundLog.is_open()) {
        gSoundLog << GameClockMs() << " off\n";
    }
}

void RecordKeystroke(Keystroke key) {
    if (gRecording) {
        gRecord << "at " << GameClockMs() << ' ' << KeystrokeToken(key) << '\n';
    }
}

bool IsHeadless() {
    return CurrentOptions().headless;
}

void RequireDisplay() {
    if (gNoDisplay) {
        ConsoleWriteLine("PALVEK: no window could be opened (no display is available)");
        HaltProgram(0);
    }
}
