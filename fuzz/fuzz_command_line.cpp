// The command line, any words (the input split at its zero bytes): parsed into options and
// the game's parameters, or refused with a message.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/run/options.h"

namespace {

void Check(bool ok) {
    if (!ok) {
        std::abort();
    }
}

std::vector<std::string> Words(const uint8_t* data, size_t size) {
    std::vector<std::string> words(1);
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            words.emplace_back();
        } else {
            words.back() += static_cast<char>(data[i]);
        }
    }
    return words;
}

// The game's parameters are words of the command line, in their order.
void CheckParameters(const std::vector<std::string>& words, const PlatformOptions& options) {
    auto next = words.begin();
    for (const std::string& parameter : options.gameParameters) {
        next = std::find(next, words.end(), parameter);
        Check(next != words.end());
        ++next;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<std::string> words = Words(data, size);
    try {
        const PlatformOptions options = ParseOptions(words);
        CheckParameters(words, options);
        // Without any word of two dashes every word is the game's.
        const bool anyOption = std::any_of(
            words.begin(), words.end(), [](const std::string& w) { return w.starts_with("--"); });
        Check(anyOption || options.gameParameters == words);
    } catch (const OptionsError& e) {
        Check(!e.message.empty() && e.message.find('\n') == std::string::npos);
    }
    return 0;
}
