#include "platform/run/session.h"

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/machine/bgi.h"
#include "platform/machine/clock.h"
#include "platform/machine/machine_hooks.h"
#include "platform/machine/program.h"
#include "platform/machine/random.h"
#include "platform/machine/speaker.h"
#include "platform/run/backend.h"
#include "platform/run/game_home.h"
#include "platform/run/keyscript.h"
#include "platform/run/options.h"
#include "platform/run/screenshot.h"
#include "platform/run/sound_log.h"

namespace {

constexpr int kExitUsage = 64;
constexpr int kExitCannotWrite = 74;
constexpr int kExitScriptEnded = 125;

std::ostringstream gRecord;
bool gRecording = false;
bool gNoDisplay = false;
std::optional<uint32_t> gScriptSeed;
volatile std::sig_atomic_t gInterrupted = 0;

// Ctrl+C ends the run like a closed window, and a headless run ends with exit code 125 once
// the script has been over for --linger ms.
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

// What the run does when the machine reports: the backend keeps pace and gathers input, the
// script and the window type their keys, and the logs and the record are written.
class RunHooks final : public MachineHooks {
  public:
    void TimeMoved(uint32_t ms) override {
        CurrentBackend().WaitForGameClock(ms);
        DeliverWindowKeystrokes();
        ReadKeyScriptOn();
        CheckEndOfRun();
    }
    void KeysWanted() override {
        ReadKeyScriptOn();
        CurrentBackend().Poll();
    }
    void KeyBuffered(Keystroke key) override {
        if (gRecording) {
            gRecord << "at " << GameClockMs() << ' ' << KeystrokeToken(key) << '\n';
        }
    }
    void ToneStarted(int32_t hz) override {
        LogTone(GameClockMs(), hz);
        CurrentBackend().Speaker(GameClockMs(), hz >= kLowestAudibleHz ? hz : 0);
    }
    void ToneStopped() override {
        LogSpeakerOff(GameClockMs());
        CurrentBackend().Speaker(GameClockMs(), 0);
    }
    // Without a window to show it in (no display, not headless), the run ends with one line
    // on the console and exit code 0.
    void GraphicsStarting() override {
        if (gNoDisplay) {
            ConsoleWriteLine("PALVEK: no window could be opened (no display is available)");
            HaltProgram(0);
        }
    }
    std::optional<int16_t> DetectedAdapter() override {
        const auto& detect = CurrentOptions().detect;
        return detect ? *detect : CurrentBackend().DetectedAdapter();
    }
    // An explicit --seed wins over the script's.
    std::optional<uint32_t> FixedSeed() override {
        return CurrentOptions().seed ? CurrentOptions().seed : gScriptSeed;
    }
    const std::vector<std::string>& Parameters() override {
        return CurrentOptions().gameParameters;
    }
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

// A window was wanted and none could be opened: detection finds no adapter.
std::unique_ptr<Backend> ChooseBackend(const PlatformOptions& options, WindowOpener openWindow) {
    if (options.headless) {
        return MakeHeadlessBackend();
    }
    if (openWindow != nullptr) {
        if (auto window = openWindow(options)) {
            return window;
        }
    }
    gNoDisplay = true;
    return MakeHeadlessBackend(kGrNotDetected);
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

int StartPlatform(int argc, char** argv, WindowOpener openWindow) {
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
    if (options.where) {
        std::printf("%s\n", GameDirectory(options).c_str());
        return 0;
    }
    if (!EnterPlayersDirectory(options)) {
        return kExitCannotWrite;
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
        if (!OpenSoundLog(options.soundLogFile)) {
            return UsageError("cannot write the sound log " + options.soundLogFile);
        }
    }
    gRecording = !options.recordFile.empty();
    std::signal(SIGXFSZ, SIG_IGN);  // a file-size limit must fail the write, not kill the game
    std::signal(SIGINT, OnInterrupt);
    SetCurrentOptions(options);
    InstallRunHooks();
    SetScriptSeed(script.seed);
    StartKeyScript(std::move(script));
    InstallBackend(ChooseBackend(options, openWindow));
    return -1;
}

int FinishPlatform(int code) {
    const std::string& shot = CurrentOptions().screenshotFile;
    if (!shot.empty()) {
        WriteScreenshot(shot, VisibleScreen());
    }
    CloseSoundLog();
    WriteRecordFile();
    CurrentBackend().Shutdown();
    return code;
}

void InstallRunHooks() {
    static RunHooks hooks;
    InstallMachineHooks(&hooks);
}

void SetScriptSeed(std::optional<uint32_t> seed) {
    gScriptSeed = seed;
}
