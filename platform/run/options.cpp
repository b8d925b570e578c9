#include "platform/run/options.h"

#include <charconv>
#include <functional>
#include <map>

namespace {

PlatformOptions gOptions;

template <typename T>
T ParseValue(const std::string& option, const std::string& text, int64_t min, int64_t max) {
    int64_t value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || ptr != end || value < min || value > max) {
        throw OptionsError{"option " + option + ": '" + text + "' is not a number from " +
                           std::to_string(min) + " to " + std::to_string(max)};
    }
    return static_cast<T>(value);
}

using ValueSetter = std::function<void(PlatformOptions&, const std::string&, const std::string&)>;
using FlagSetter = std::function<void(PlatformOptions&)>;

const std::map<std::string, FlagSetter>& Flags() {
    static const std::map<std::string, FlagSetter> flags = {
        {"--help", [](PlatformOptions& o) { o.help = true; }},
        {"--version", [](PlatformOptions& o) { o.version = true; }},
        {"--headless", [](PlatformOptions& o) { o.headless = true; }},
        {"--fullscreen", [](PlatformOptions& o) { o.fullscreen = true; }},
        {"--no-aspect", [](PlatformOptions& o) { o.aspectCorrection = false; }},
    };
    return flags;
}

const std::map<std::string, ValueSetter>& ValueOptions() {
    constexpr int64_t kMaxScale = 16;
    static const std::map<std::string, ValueSetter> options = {
        {"--keys", [](PlatformOptions& o, auto&, auto& v) { o.keysFile = v; }},
        {"--record", [](PlatformOptions& o, auto&, auto& v) { o.recordFile = v; }},
        {"--screenshot", [](PlatformOptions& o, auto&, auto& v) { o.screenshotFile = v; }},
        {"--sound-log", [](PlatformOptions& o, auto&, auto& v) { o.soundLogFile = v; }},
        {"--dir", [](PlatformOptions& o, auto&, auto& v) { o.directory = v; }},
        {"--seed", [](PlatformOptions& o, auto& n,
                      auto& v) { o.seed = ParseValue<uint32_t>(n, v, 0, UINT32_MAX); }},
        {"--detect", [](PlatformOptions& o, auto& n,
                        auto& v) { o.detect = ParseValue<int16_t>(n, v, INT16_MIN, INT16_MAX); }},
        {"--linger", [](PlatformOptions& o, auto& n,
                        auto& v) { o.lingerMs = ParseValue<uint32_t>(n, v, 0, UINT32_MAX); }},
        {"--scale", [](PlatformOptions& o, auto& n,
                       auto& v) { o.scale = ParseValue<int>(n, v, 1, kMaxScale); }},
    };
    return options;
}

}  // namespace

PlatformOptions ParseOptions(const std::vector<std::string>& arguments) {
    PlatformOptions options;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& arg = arguments[i];
        if (!arg.starts_with("--")) {
            options.gameParameters.push_back(arg);
            continue;
        }
        if (auto flag = Flags().find(arg); flag != Flags().end()) {
            flag->second(options);
            continue;
        }
        auto valued = ValueOptions().find(arg);
        if (valued == ValueOptions().end()) {
            throw OptionsError{"unknown option " + arg};
        }
        if (i + 1 >= arguments.size()) {
            throw OptionsError{"option " + arg + " needs a value"};
        }
        valued->second(options, arg, arguments[++i]);
    }
    return options;
}

std::string UsageText() {
    return "Usage: palvek [OPTION ...] [LETTER]\n"
           "\n"
           "PALVEK, the brick-dropping puzzle game. LETTER chooses the display:\n"
           "  V  320x200 with 256 colours    C  CGA, 320x200, 4 colours    E  EGA, 640x200\n"
           "Without a letter the display is detected.\n"
           "\n"
           "Options:\n"
           "  --help              this text\n"
           "  --version           name and version\n"
           "  --headless          no window and no sound; keys only from --keys\n"
           "  --keys FILE         play a key script (headless: the only keyboard)\n"
           "  --record FILE       record every keystroke as a key script\n"
           "  --seed N            seed the random generator with N (0 to 4294967295)\n"
           "  --detect CODE       the adapter code that detection reports\n"
           "  --screenshot FILE   write the last graphics screen as PNG at the end\n"
           "  --sound-log FILE    log every speaker call with its game-clock time\n"
           "  --dir DIR           run in DIR, where the data files are\n"
           "  --linger MS         headless: end MS ms after the script ends (default 10000)\n"
           "  --scale N           window: integer scale\n"
           "  --fullscreen        window: start in full screen\n"
           "  --no-aspect         window: square pixels instead of the 4:3 picture\n";
}

const PlatformOptions& CurrentOptions() {
    return gOptions;
}

void SetCurrentOptions(PlatformOptions options) {
    gOptions = std::move(options);
}
