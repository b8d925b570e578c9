/*
 * Builds the shown text byte by byte, in one of two modes set by whether the whole piece is valid
 * UTF-8. Valid text keeps its multibyte characters, each counted once; otherwise every byte counts
 * as one.
 */
#include "platform/run/quoted.h"

#include <cstdio>

#include "platform/run/cp437.h"

namespace {

constexpr std::string_view kCut = "...";

bool ContinuesACharacter(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

}  // namespace

std::string Quoted(std::string_view piece) {
    const bool text = FirstInvalidUtf8(piece) == std::string_view::npos;
    std::string shown;
    size_t characters = 0;
    for (size_t i = 0; i < piece.size(); ++i) {
        const auto c = static_cast<unsigned char>(piece[i]);
        const bool starts = !text || !ContinuesACharacter(c);
        // Tested only where a character starts, so none is split: 80 characters appear whole, and
        // an 81st brings the dots.
        if (starts && characters == kQuotedLength) {
            return shown + std::string(kCut);
        }
        characters += starts ? 1 : 0;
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
