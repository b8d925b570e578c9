#include "platform/run/session.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sstream>

#include "platform/machine/bgi.h"
#include "platform/machine/clock.h"
#include "platform/machine/machine_hooks.h"
#include "platform/machine/program.h"
#include "platform/machine/random.h"
#include "platform/machine/speaker.h"
#include "platform/run/backend.h"
#include "platform/run/cp437.h"
#include "platform/run/end_signals.h"
#include "platform/run/game_home.h"
#include "platform/run/keyscript.h"
#include "platform/run/options.h"
#include "platform/run/output_file.h"
#include "platform/run/screenshot.h"
#include "platform/run/sound_log.h"

namespace {

constexpr int kExitUsage = 64;
constexpr int kExitScriptEnded = 125;

std::ostringstream gRecord;
bool gRecording = false;
bool gNoDisplay = false;
std::optional<uint32_t> gScriptSeed;

// A signal ends the run like a closed window, and a headless run ends with exit code 125 once
// the script has been over for --linger ms.
void CheckEndOfRun() {
    if (const int signal = TakeEndSignal()) {
        throw OrderlyEnd{ExitCodeAfterSignal(signal)};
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

bool gSoundLogReported = false;

void ReportSoundLogFailure() {
    if (!gSoundLogReported) {
        gSoundLogReported = true;
        ReportFailedOutput("sound log", CurrentOptions().soundLogFile,
                           std::string("could not be written: ") + std::strerror(SoundLogError()));
    }
}

// A sound log that can no longer be written ends the run.
void CheckSoundLog() {
    if (SoundLogError() != 0) {
        CloseSoundLog();
        ReportSoundLogFailure();
        EndRunForFailedOutput();
    }
}

// What the run does when the machine reports: the backend keeps pace and gathers input, the
// script and the window type their keys, and the logs and the record are written.
class RunHooks final : public MachineHooks {
  public:
    void TimeMoved(uint32_t ms) override {
        CurrentBackend().WaitForGameClock(ms);
        DeliverLiveKeystrokes();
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
        CheckSoundLog();
        CurrentBackend().Speaker(GameClockMs(), hz >= kLowestAudibleHz ? hz : 0);
    }
    void ToneStopped() override {
        LogSpeakerOff(GameClockMs());
        CheckSoundLog();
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

int UsageError(const std::string& message) {
    std::fprintf(stderr, "palvek: %s\n", message.c_str());
    return kExitUsage;
}

// Reads the key script whole. It must be a regular file of at most kMaxKeyScriptBytes: a FIFO
// or a device would hang the start or never end. The reason on failure.
std::optional<std::string> ReadKeyScriptFile(const std::string& path, std::string& text) {
    // Without O_NONBLOCK, opening a FIFO waits for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return std::string(std::strerror(errno));
    }
    struct stat st {};
    std::optional<std::string> why;
    if (::fstat(fd, &st) != 0) {
        why = std::strerror(errno);
    } else if (!S_ISREG(st.st_mode)) {
        why = "it is not a regular file";
    } else if (static_cast<uint64_t>(st.st_size) > kMaxKeyScriptBytes) {
        why = "it is larger than 16 MB";
    } else {
        // One byte more than the limit tells a file that grew meanwhile.
        text.resize(static_cast<size_t>(st.st_size) + 1);
        size_t got = 0;
        for (ssize_t n;
             got < text.size() && (n = ::read(fd, &text[got], text.size() - got)) != 0;) {
            if (n < 0 && errno != EINTR) {
                why = std::strerror(errno);
                break;
            }
            got += n > 0 ? static_cast<size_t>(n) : 0;
        }
        text.resize(got);
        if (!why && got > static_cast<size_t>(st.st_size)) {
            why = "it grew while it was read";
        }
    }
    ::close(fd);
    return why;
}

// A token for a message: bytes that are not text show as \xHH.
std::string Printable(const std::string& token) {
    const bool text = FirstInvalidUtf8(token) == std::string::npos;
    std::string shown;
    for (unsigned char c : token) {
        if (c < ' ' || c == 0x7F || (!text && c >= 0x80)) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            shown += hex;
        } else {
            shown += static_cast<char>(c);
        }
    }
    return shown;
}

// The script, or the exit code of a usage error.
std::optional<int> LoadKeyScript(const std::string& path, KeyScript& script) {
    std::string text;
    if (auto why = ReadKeyScriptFile(path, text)) {
        return UsageError("cannot read the key script " + path + ": " + *why);
    }
    try {
        script = ParseKeyScript(text);
    } catch (const ScriptError& e) {
        return UsageError(path + " line " + std::to_string(e.line) + ": '" + Printable(e.token) +
                          "' " + e.reason);
    }
    return std::nullopt;
}

// The option that names one of the game's own files as an output, if one does.
std::optional<std::string> OutputOnAGameFile(const PlatformOptions& options) {
    const std::pair<const char*, const std::string&> outputs[] = {
        {"--screenshot", options.screenshotFile},
        {"--record", options.recordFile},
        {"--sound-log", options.soundLogFile},
    };
    for (const auto& [option, file] : outputs) {
        if (NamesAGameFile(file)) {
            return std::string("option ") + option + " names " + file +
                   ", one of the game's own files";
        }
    }
    return std::nullopt;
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

// True when the record was written or not asked for.
bool WriteRecordFile() {
    const std::string& path = CurrentOptions().recordFile;
    if (!gRecording || path.empty()) {
        return true;
    }
    const std::string text =
        "# PALVEK key record: play it again with --headless --keys\n"
        "seed " +
        std::to_string(RandomSeed()) + "\n" + gRecord.str();
    return WriteOutput("record", path, text);
}

bool WriteFinalScreenshot() {
    const std::string& path = CurrentOptions().screenshotFile;
    const ScreenView view = VisibleScreen();
    return path.empty() || view.pixels == nullptr || WriteScreenshot(path, view);
}

bool FinishSoundLog() {
    if (CloseSoundLog()) {
        return true;
    }
    ReportSoundLogFailure();
    return false;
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
        return kExitOutputFailed;
    }
    if (!options.directory.empty() && ::chdir(options.directory.c_str()) != 0) {
        return UsageError("cannot change to the directory " + options.directory);
    }
    if (auto refused = OutputOnAGameFile(options)) {
        return UsageError(*refused);
    }
    KeyScript script;
    if (!options.keysFile.empty()) {
        if (auto code = LoadKeyScript(options.keysFile, script)) {
            return *code;
        }
    }
    if (!options.soundLogFile.empty()) {
        if (!OpenSoundLog(options.soundLogFile)) {
            ReportFailedOutput(
                "sound log", options.soundLogFile,
                std::string("cannot be opened for writing: ") + std::strerror(errno));
            return kExitOutputFailed;
        }
    }
    gRecording = !options.recordFile.empty();
    CatchEndSignals();
    SetCurrentOptions(options);
    InstallRunHooks();
    SetScriptSeed(script.seed);
    StartKeyScript(std::move(script));
    InstallBackend(ChooseBackend(options, openWindow));
    return -1;
}

int FinishPlatform(int code) {
    // Every output is attempted, whichever of them fails.
    const bool shot = WriteFinalScreenshot();
    const bool log = FinishSoundLog();
    const bool record = WriteRecordFile();
    CurrentBackend().Shutdown();
    // A failed output turns a good end into an error; an end that was an error already keeps
    // its own code.
    return code == 0 && !(shot && log && record) ? kExitOutputFailed : code;
}

void InstallRunHooks() {
    static RunHooks hooks;
    InstallMachineHooks(&hooks);
}

void SetScriptSeed(std::optional<uint32_t> seed) {
    gScriptSeed = seed;
}
