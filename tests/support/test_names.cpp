#include "support/test_names.h"

#include <cctype>
#include <stdexcept>
#include <utility>

namespace {

bool IsNameCharacter(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0;
}

bool IsDigit(char c) {
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

// The words of a text, as the spaces separate them.
std::vector<std::string_view> Words(std::string_view text) {
    std::vector<std::string_view> words;
    size_t at = 0;
    while ((at = text.find_first_not_of(' ', at)) != std::string_view::npos) {
        const size_t end = std::min(text.find(' ', at), text.size());
        words.push_back(text.substr(at, end - at));
        at = end;
    }
    return words;
}

// Keys and words that are written as a sign: empty for any other word.
std::string NameOfSign(std::string_view word) {
    constexpr std::pair<char, const char*> kSignNames[] = {
        {'+', "Plus"}, {'-', "Minus"},   {'=', "Equals"},   {'.', "Dot"},
        {'<', "Less"}, {'>', "Greater"}, {';', "Semicolon"}};
    for (const auto& [sign, name] : kSignNames) {
        if (word.size() == 1 && word[0] == sign) {
            return name;
        }
    }
    return "";
}

// A token of a key script: a sign by its name, anything else by its letters and digits.
std::string NameOfToken(std::string_view token) {
    std::string name = NameOfSign(token);
    if (name.empty()) {
        for (const char c : token) {
            if (IsNameCharacter(c)) {
                name += c;
            }
        }
    }
    return name;
}

// One word of a description: a sign by its name, a negative number with Minus, and every
// run of letters and digits starting with a capital.
std::string NameOfWord(std::string_view word) {
    std::string name = NameOfSign(word);
    if (!name.empty()) {
        return name;
    }
    if (word.size() > 1 && word[0] == '-' && IsDigit(word[1])) {
        name = "Minus";
        word.remove_prefix(1);
    }
    bool partStarts = true;
    for (const char c : word) {
        if (!IsNameCharacter(c)) {
            partStarts = true;
        } else {
            name += partStarts ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
            partStarts = false;
        }
    }
    return name;
}

// One argument of a command line; the parts of an option's value are separated by Is.
std::string NameOfArgument(std::string_view argument) {
    if (argument.empty()) {
        return "Empty";
    }
    if (argument == "-") {
        return "Dash";
    }
    if (argument == "--") {
        return "DoubleDash";
    }
    std::string name;
    if (argument.starts_with("--")) {
        argument.remove_prefix(2);
    } else if (argument[0] == '-' && !IsDigit(argument[1])) {
        name = "Dash_";
        argument.remove_prefix(1);
    }
    size_t equals;
    while ((equals = argument.find('=')) != std::string_view::npos) {
        name += NameOfArgument(argument.substr(0, equals)) + "_Is_";
        argument.remove_prefix(equals + 1);
        if (argument.empty()) {
            return name + "Empty";
        }
    }
    return name + NameOfWord(argument);
}

// The parts joined by underscores.
template <typename Part, typename NameOfPart>
std::string Joined(const std::vector<Part>& parts, NameOfPart nameOf) {
    std::string name;
    for (const Part& part : parts) {
        const std::string partName = nameOf(part);
        if (!partName.empty()) {
            name += (name.empty() ? "" : "_") + partName;
        }
    }
    return name;
}

}  // namespace

std::string DisplayName(DisplayKind kind) {
    switch (kind) {
        case kVga256:
            return "Vga256";
        case kCga:
            return "Cga";
        case kEga:
            return "Ega";
    }
    throw std::invalid_argument("no display set-up " + std::to_string(kind));
}

std::string DisplayParamName(const testing::TestParamInfo<DisplayKind>& info) {
    return DisplayName(info.param);
}

std::string DisplayNameOfLetter(char letter) {
    switch (std::toupper(static_cast<unsigned char>(letter))) {
        case 'V':
            return DisplayName(kVga256);
        case 'C':
            return DisplayName(kCga);
        case 'E':
            return DisplayName(kEga);
    }
    throw std::invalid_argument(std::string("no display set-up ") + letter);
}

std::string NameOfWords(std::string_view words) {
    std::string name;
    for (const std::string_view word : Words(words)) {
        name += NameOfWord(word);
    }
    return name;
}

std::string NameOfKeys(std::string_view script) {
    return Joined(Words(script), NameOfToken);
}

std::string NameOfArguments(const std::vector<std::string>& arguments) {
    return Joined(arguments, [](const std::string& a) { return NameOfArgument(a); });
}
