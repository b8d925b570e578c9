#include "platform/run/session.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include "platform/machine/bgi.h"
#include "platform/machine/clock.h"
#include "platform/machine/keyboard.h"
#include "platform/machine/machine_hooks.h"
#include "platform/machine/program.h"
#include "platform/machine/speaker.h"
#include "platform/machine/utf8_path.h"
#include "platform/run/backend.h"
#include "platform/run/console.h"
#include "platform/run/end_signals.h"
#include "platform/run/game_home.h"
#include "platform/run/keyscript.h"
#include "platform/run/keyscript_file.h"
#include "platform/run/options.h"
#include "platform/run/output_file.h"
#include "platform/run/quoted.h"
#include "platform/run/ready_log.h"
#include "platform/run/record.h"
#include "platform/run/screenshot.h"
#include "platform/run/signal_catcher.h"
#include "platform/run/sound_log.h"

namespace {

constexpr int kExitUsage = 64;
constexpr int kExitScriptEnded = 125;

bool gNoDisplay = false;
ResultsKeeper gKeepResults = nullptr;
bool gGameRunning = false;
std::optional<uint32_t> gScriptSeed;
// The window of a run that wants one is opened only once the game needs it: when it asks which
// adapter there is, or when it starts graphics. A run that ends before (a letter that names no
// display, a detected adapter the game cannot use) prints its line and shows no window at all.
WindowOpener gPendingWindow = nullptr;

// True when the run has somewhere to show its graphics: headless, or a window opened now or
// before; false when a window was wanted and none could be opened.
bool OpenPendingWindow() {
    if (gPendingWindow != nullptr) {
        const WindowOpener open = std::exchange(gPendingWindow, nullptr);
        if (auto window = open(CurrentOptions())) {
            InstallBackend(std::move(window));
        } else {
            gNoDisplay = true;
            InstallBackend(MakeHeadlessBackend(kGrNotDetected));
        }
    }
    return !gNoDisplay;
}

// A signal ends the run like a closed window, and a headless run ends with exit code 125 once
// the script has been over for --linger ms.
void CheckEndOfRun() {
    if (const int signal = TakeEndSignal()) {
        throw OrderlyEnd{ExitCodeAfterSignal(signal)};
    }
    if (!CurrentOptions().headless || !KeyScriptFinished()) {
        return;
    }
    const uint64_t idle = GameClockMs() - KeyScriptFinishedAt();
    if (idle >= CurrentOptions().lingerMs) {
        std::fprintf(stderr,
                     "palvek: the key script ended at %llu ms and the program was still running "
                     "at %llu ms; run ended\n",
                     static_cast<unsigned long long>(KeyScriptFinishedAt()),
                     static_cast<unsigned long long>(GameClockMs()));
        throw ProgramHalt{kExitScriptEnded};
    }
}

// A log written while the game plays, named by its option. One that can no longer be written
// ends the run, with one line naming it.
class PlayLog {
  public:
    PlayLog(const char* what, std::string PlatformOptions::*file, bool (*open)(const std::string&),
            int (*error)(), bool (*close)())
        : what_(what), file_(file), open_(open), error_(error), close_(close) {}
    // True when the log was opened or not asked for.
    bool Open(const PlatformOptions& options) {
        const std::string& path = options.*file_;
        wanted_ = !path.empty();
        if (!wanted_ || open_(path)) {
            return true;
        }
        ReportFailedOutput(what_, path,
                           std::string("cannot be opened for writing: ") + std::strerror(errno));
        return false;
    }
    bool Wanted() const { return wanted_; }
    void Check() {
        if (error_() != 0) {
            close_();
            Report();
            EndRunForFailedOutput();
        }
    }
    // Writes what is left and closes the file; false when any of it could not be written.
    bool Finish() {
        if (close_()) {
            return true;
        }
        Report();
        return false;
    }

  private:
    void Report() {
        if (!reported_) {
            reported_ = true;
            ReportFailedOutput(what_, CurrentOptions().*file_,
                               std::string("could not be written: ") + std::strerror(error_()));
        }
    }
    const char* what_;
    std::string PlatformOptions::*file_;
    bool (*open_)(const std::string&);
    int (*error_)();
    bool (*close_)();
    bool wanted_ = false;
    bool reported_ = false;
};

PlayLog gSoundLog("sound log", &PlatformOptions::soundLogFile, OpenSoundLog, SoundLogError,
                  CloseSoundLog);
PlayLog gReadyLog("ready log", &PlatformOptions::readyLogFile, OpenReadyLog, ReadyLogError,
                  CloseReadyLog);

// What the run does when the machine reports: the backend keeps pace and gathers input, the
// script and the window type their keys, and the logs and the record are written.
class RunHooks final : public MachineHooks {
  public:
    void TimeMoved(uint64_t ms) override {
        CurrentBackend().WaitForGameClock(ms);
        DeliverLiveKeystrokes();
        ReadKeyScriptOn();
        CheckEndOfRun();
    }
    // The buffer now holds what the game's look will find.
    void KeysWanted() override {
        ReadKeyScriptOn();
        CurrentBackend().Poll();
        if (gReadyLog.Wanted()) {
            NoteKeyboardLook(GameClockMs(), KeystrokesRead(), KeyboardBufferEmpty());
            gReadyLog.Check();
        }
    }
    void KeyBuffered(Keystroke key) override { RecordKeystroke(GameClockMs(), key); }
    void ToneStarted(int32_t hz) override {
        LogTone(GameClockMs(), hz);
        gSoundLog.Check();
        CurrentBackend().Speaker(GameClockMs(), hz >= kLowestAudibleHz ? hz : 0);
    }
    void ToneStopped() override {
        LogSpeakerOff(GameClockMs());
        gSoundLog.Check();
        CurrentBackend().Speaker(GameClockMs(), 0);
    }
    // Without a window to show it in (no display, not headless), the run ends with one line
    // on the console and exit code 0.
    void GraphicsStarting() override {
        if (!OpenPendingWindow()) {
            ConsoleWriteLine("PALVEK: no window could be opened (no display is available)");
            HaltProgram(0);
        }
    }
    std::optional<int16_t> DetectedAdapter() override {
        const auto& detect = CurrentOptions().detect;
        if (detect) {
            return *detect;
        }
        OpenPendingWindow();
        return CurrentBackend().DetectedAdapter();
    }
    // An explicit --seed wins over the script's.
    std::optional<uint32_t> FixedSeed() override {
        return CurrentOptions().seed ? CurrentOptions().seed : gScriptSeed;
    }
    bool EndAsked() override { return EndSignalCame(); }
    const std::vector<std::string>& Parameters() override {
        return CurrentOptions().gameParameters;
    }
};

int UsageError(const std::string& message) {
    std::fprintf(stderr, "palvek: %s\n", message.c_str());
    return kExitUsage;
}

// The option that names one of the game's own files as an output, if one does.
std::optional<std::string> OutputOnAGameFile(const PlatformOptions& options) {
    const std::pair<const char*, const std::string&> outputs[] = {
        {"--screenshot", options.screenshotFile},
        {"--record", options.recordFile},
        {"--sound-log", options.soundLogFile},
        {"--ready-log", options.readyLogFile},
    };
    for (const auto& [option, file] : outputs) {
        if (!file.empty() && LandsOnAGameFile(file)) {
            return std::string("option ") + option + " names " + Quoted(file) +
                   ", one of the game's own files";
        }
    }
    return std::nullopt;
}

// The script's shots were refused by name as it was read; a link or a second name of one of
// the game's files is found only in the directory the run works in.
std::optional<std::string> ShotOnAGameFile(const KeyScript& script) {
    for (const std::string& file : script.shotFiles) {
        if (LandsOnAGameFile(file)) {
            return "the key script's shot " + Quoted(file) + " is one of the game's own files";
        }
    }
    return std::nullopt;
}

// Until the game needs its window, the run waits for nothing and shows nothing, as a headless
// one does. Without a way to open a window, detection finds no adapter.
std::unique_ptr<Backend> ChooseBackend(const PlatformOptions& options, WindowOpener openWindow) {
    if (options.headless) {
        return MakeHeadlessBackend();
    }
    if (openWindow != nullptr) {
        gPendingWindow = openWindow;
        return MakeHeadlessBackend();
    }
    gNoDisplay = true;
    return MakeHeadlessBackend(kGrNotDetected);
}

bool WriteFinalScreenshot() {
    const std::string& path = CurrentOptions().screenshotFile;
    const ScreenView view = VisibleScreen();
    return path.empty() || view.pixels == nullptr || WriteScreenshot(path, view);
}

}  // namespace

int StartPlatform(int argc, char** argv, WindowOpener openWindow, ResultsKeeper keepResults) {
    ConnectConsole();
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
        const std::filesystem::path dir = GameDirectory(options);
        if (dir.empty()) {
            ReportSetupFailure(kNoPlayersDirectory);
            return kExitOutputFailed;
        }
        std::printf("%s\n", Utf8Of(dir).c_str());
        return 0;
    }
    if (!EnterPlayersDirectory(options)) {
        return kExitOutputFailed;
    }
    if (!options.directory.empty() && ::chdir(options.directory.c_str()) != 0) {
        return UsageError("cannot change to the directory " + Quoted(options.directory));
    }
    if (auto refused = OutputOnAGameFile(options)) {
        return UsageError(*refused);
    }
    KeyScript script;
    if (!options.keysFile.empty()) {
        if (auto refused = LoadKeyScriptFile(options.keysFile, script)) {
            return UsageError(*refused);
        }
        if (auto refused = ShotOnAGameFile(script)) {
            return UsageError(*refused);
        }
    }
    if (!gSoundLog.Open(options) || !gReadyLog.Open(options)) {
        return kExitOutputFailed;
    }
    StartRecord(!options.recordFile.empty());
    CatchEndSignals();
    SetCurrentOptions(options);
    InstallRunHooks();
    SetScriptSeed(script.seed);
    StartKeyScript(std::move(script));
    InstallBackend(ChooseBackend(options, openWindow));
    gKeepResults = keepResults;
    gGameRunning = true;
    return -1;
}

void KeepResultsNow() {
    if (!gGameRunning || gKeepResults == nullptr) {
        return;
    }
    try {
        gKeepResults();
    } catch (const ProgramHalt&) {
        // The failed save has said why in its line.
    }
}

int FinishPlatform(int code) {
    gGameRunning = false;
    // A signal that came after the game's last wait (during its last save) still ends the run
    // with its own code.
    if (const int signal = TakeEndSignal(); signal != 0 && code == 0) {
        code = ExitCodeAfterSignal(signal);
    }
    // Every output is attempted, whichever of them fails.
    const bool shot = WriteFinalScreenshot();
    const bool log = gSoundLog.Finish();
    const bool ready = gReadyLog.Finish();
    const bool record = WriteRecord(CurrentOptions().recordFile);
    CurrentBackend().Shutdown();
    // A failed output turns a good end into an error; an end that was an error already keeps
    // its own code.
    return code == 0 && !(shot && log && ready && record) ? kExitOutputFailed : code;
}

void InstallRunHooks() {
    static RunHooks hooks;
    InstallMachineHooks(&hooks);
}

void SetScriptSeed(std::optional<uint32_t> seed) {
    gScriptSeed = seed;
}
