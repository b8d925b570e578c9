#include "platform/run/options.h"

#include <getopt.h>

#include <charconv>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

#include "platform/run/quoted.h"

namespace {

PlatformOptions gOptions;

template <typename T>
T ParseValue(const std::string& option, const std::string& text, int64_t min, int64_t max) {
    int64_t value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || ptr != end || value < min || value > max) {
        throw OptionsError{"option " + option + ": '" + Quoted(text) + "' is not a number from " +
                           std::to_string(min) + " to " + std::to_string(max)};
    }
    return static_cast<T>(value);
}

constexpr int64_t kMaxScale = 16;

// One line an option: its name, whether it takes a value, and what it sets (the name comes
// along for the messages about a bad value).
struct OptionRow {
    const char* name;
    bool takesValue;
    void (*set)(PlatformOptions& o, const std::string& name, const std::string& value);
};

const OptionRow kOptionRows[] = {
    {"help", false, [](PlatformOptions& o, auto&, auto&) { o.help = true; }},
    {"version", false, [](PlatformOptions& o, auto&, auto&) { o.version = true; }},
    {"where", false, [](PlatformOptions& o, auto&, auto&) { o.where = true; }},
    {"headless", false, [](PlatformOptions& o, auto&, auto&) { o.headless = true; }},
    {"keys", true, [](PlatformOptions& o, auto&, auto& v) { o.keysFile = v; }},
    {"record", true, [](PlatformOptions& o, auto&, auto& v) { o.recordFile = v; }},
    {"seed", true,
     [](PlatformOptions& o, auto& n, auto& v) {
         o.seed = ParseValue<uint32_t>(n, v, 0, UINT32_MAX);
     }},
    {"detect", true,
     [](PlatformOptions& o, auto& n, auto& v) {
         o.detect = ParseValue<int16_t>(n, v, INT16_MIN, INT16_MAX);
     }},
    {"screenshot", true, [](PlatformOptions& o, auto&, auto& v) { o.screenshotFile = v; }},
    {"sound-log", true, [](PlatformOptions& o, auto&, auto& v) { o.soundLogFile = v; }},
    {"ready-log", true, [](PlatformOptions& o, auto&, auto& v) { o.readyLogFile = v; }},
    {"dir", true, [](PlatformOptions& o, auto&, auto& v) { o.directory = v; }},
    {"linger", true,
     [](PlatformOptions& o, auto& n, auto& v) {
         o.lingerMs = ParseValue<uint32_t>(n, v, 0, UINT32_MAX);
     }},
    {"scale", true,
     [](PlatformOptions& o, auto& n, auto& v) { o.scale = ParseValue<int>(n, v, 1, kMaxScale); }},
    {"fullscreen", false, [](PlatformOptions& o, auto&, auto&) { o.fullscreen = true; }},
    {"no-aspect", false, [](PlatformOptions& o, auto&, auto&) { o.aspectCorrection = false; }},
    {"volume", true,
     [](PlatformOptions& o, auto& n, auto& v) { o.volume = ParseValue<int>(n, v, 0, kMaxVolume); }},
};

// getopt_long returns an option's index in the table plus kFirstOption: above every
// character, so that an option that lacks its value (optopt >= kFirstOption) tells itself apart
// from an unknown one (optopt == 0). Every word that is not an option comes back as kWord.
constexpr int kFirstOption = 256;
constexpr int kWord = 1;
// Words returned in order, no short options ("-"), and no messages of getopt's own (opterr).
constexpr char kShortOptions[] = "-";

const std::vector<option>& LongOptions() {
    static const std::vector<option> options = [] {
        std::vector<option> table;
        int value = kFirstOption;
        for (const OptionRow& row : kOptionRows) {
            table.push_back(
                {row.name, row.takesValue ? required_argument : no_argument, nullptr, value++});
        }
        table.push_back({nullptr, 0, nullptr, 0});
        return table;
    }();
    return options;
}

const OptionRow& RowOf(int value) {
    return kOptionRows[value - kFirstOption];
}

// The word as typed, up to its '=' if it has one.
std::string OptionWord(const char* word) {
    return Quoted(std::string_view(word, std::strcspn(word, "=")));
}

std::string Candidates(const std::string& word) {
    std::string names;
    for (const OptionRow& row : kOptionRows) {
        if (std::string(row.name).starts_with(word.substr(2))) {
            names += (names.empty() ? "" : ", ") + std::string("--") + row.name;
        }
    }
    return names;
}

[[noreturn]] void RefuseOption(const char* word, int optionValue) {
    const std::string typed = OptionWord(word);
    if (optionValue >= kFirstOption) {
        const bool takesValue = RowOf(optionValue).takesValue;
        throw OptionsError{"option " + typed + (takesValue ? " needs a value" : " takes no value")};
    }
    const std::string candidates = Candidates(typed);
    if (!candidates.empty()) {
        throw OptionsError{"option " + typed + " is ambiguous: " + candidates};
    }
    throw OptionsError{"unknown option " + typed};
}

// getopt_long would read "-x" as short options; here a word with a single dash belongs to the
// game (it may also be an option's value, as in --detect -2). getopt sees such a word without
// its dash, and each pointer it gives back is mapped to the word as typed.
class GetoptWords {
  public:
    explicit GetoptWords(const std::vector<std::string>& arguments) : typed_(arguments) {
        words_.push_back(const_cast<char*>("palvek"));
        for (const std::string& word : typed_) {
            const bool singleDash = word.size() > 1 && word[0] == '-' && word[1] != '-';
            words_.push_back(const_cast<char*>(word.c_str()) + (singleDash ? 1 : 0));
        }
        words_.push_back(nullptr);
    }
    int count() const { return static_cast<int>(words_.size()) - 1; }
    char** words() { return words_.data(); }
    // The word getopt's pointer stands for: a whole word as typed, or a value after '='.
    std::string Typed(const char* given) const {
        for (size_t i = 0; i < typed_.size(); ++i) {
            if (given == words_[i + 1]) {
                return typed_[i];
            }
        }
        return given;
    }

  private:
    const std::vector<std::string>& typed_;
    std::vector<char*> words_;
};

}  // namespace

PlatformOptions ParseOptions(const std::vector<std::string>& arguments) {
    PlatformOptions options;
    GetoptWords words(arguments);
    optind = 0;  // glibc: start afresh, whatever an earlier parse left behind
    opterr = 0;
    for (;;) {
        const int found =
            getopt_long(words.count(), words.words(), kShortOptions, LongOptions().data(), nullptr);
        if (found == -1) {
            break;
        }
        if (found == kWord) {
            options.gameParameters.push_back(words.Typed(optarg));
        } else if (found == '?') {
            RefuseOption(words.words()[optind - 1], optopt);
        } else {
            const OptionRow& row = RowOf(found);
            const std::string name = std::string("--") + row.name;
            const std::string value = row.takesValue ? words.Typed(optarg) : std::string();
            // "--keys=" or "--keys ''" names nothing: not the same as leaving it out.
            if (row.takesValue && value.empty()) {
                throw OptionsError{"option " + name + " needs a value"};
            }
            row.set(options, name, value);
        }
    }
    // After "--" the rest is the game's, whatever it looks like.
    for (int i = optind; i < words.count(); ++i) {
        options.gameParameters.push_back(arguments[i - 1]);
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
           "Options (a value follows as --seed 5 or --seed=5; any unambiguous beginning of an\n"
           "option's name will do; -- ends the options):\n"
           "  --help              this text\n"
           "  --version           name and version\n"
           "  --where             the directory the game keeps its files in\n"
           "  --headless          no window and no sound; keys only from --keys\n"
           "  --keys FILE         play a key script (headless: the only keyboard)\n"
           "  --record FILE       record every keystroke as a key script\n"
           "  --seed N            seed the random generator with N (0 to 4294967295)\n"
           "  --detect CODE       the adapter code that detection reports\n"
           "  --screenshot FILE   write the last graphics screen as PNG at the end\n"
           "  --sound-log FILE    log every speaker call with its game-clock time\n"
           "  --ready-log FILE    a line each time the game waits for a key, at once\n"
           "  --dir DIR           run in DIR, where the data files are\n"
           "  --linger MS         headless: end MS ms after the script ends (default 10000)\n"
           "  --scale N           window: integer scale\n"
           "  --fullscreen        window: start in full screen\n"
           "  --no-aspect         window: square pixels instead of the 4:3 picture\n"
           "  --volume N          window: the sound's volume, 0 to 100 (F9 and F10 change it)\n";
}

const PlatformOptions& CurrentOptions() {
    return gOptions;
}

void SetCurrentOptions(PlatformOptions options) {
    gOptions = std::move(options);
}
