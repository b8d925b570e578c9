/*
 * Translates between code page 437 bytes and Unicode, and between UTF-8 and code points. The code
 * page functions share kHighHalf: one indexes it by the byte less 80h, the other searches it.
 * DecodeOne alone decides what valid UTF-8 is; DecodeUtf8 and FirstInvalidUtf8 both advance by the
 * length it returns and stop when that is 0.
 */
#include "platform/run/cp437.h"

#include <array>

namespace {

constexpr uint8_t kFirstHighByte = 0x80;
constexpr char32_t kLastAscii = 0x7E;
constexpr char32_t kFirstPrintable = 0x20;

// The characters of the bytes 80h..FFh.
constexpr std::array<char32_t, 128> kHighHalf = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // B8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // C8
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // D8
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // E8
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // F8
};

}  // namespace

// Control characters and 7Fh give nullopt, although Cp437ToUnicode passes those bytes through
// unchanged, so the two are inverses only from 20h up, leaving out 7Fh. U+00E9 is found at index 2
// and becomes 82h.
std::optional<uint8_t> UnicodeToCp437(char32_t character) {
    if (character >= kFirstPrintable && character <= kLastAscii) {
        return static_cast<uint8_t>(character);
    }
    for (size_t i = 0; i < kHighHalf.size(); ++i) {
        if (kHighHalf[i] == character) {
            return static_cast<uint8_t>(kFirstHighByte + i);
        }
    }
    return std::nullopt;
}

char32_t Cp437ToUnicode(uint8_t byte) {
    if (byte >= kFirstHighByte) {
        return kHighHalf[byte - kFirstHighByte];
    }
    return byte;
}

namespace {

constexpr char32_t kLastCodePoint = 0x10FFFF;
constexpr char32_t kFirstSurrogate = 0xD800;
constexpr char32_t kLastSurrogate = 0xDFFF;

// The smallest code point each length of sequence may carry: anything below is an overlong
// form (C0 AF for '/'), which UTF-8 forbids.
constexpr std::array<char32_t, 4> kSmallestOfLength = {0, 0x80, 0x800, 0x10000};

// Decodes the sequence at text[i]; its length, or 0 when it is not valid UTF-8.
size_t DecodeOne(std::string_view text, size_t i, char32_t& cp) {
    // The cast matters where char is signed: bytes from 80h up would be negative and pass the test
    // for ASCII.
    const auto lead = static_cast<uint8_t>(text[i]);
    size_t extra = 0;
    if (lead < 0x80) {
        cp = lead;
    } else if ((lead & 0xE0) == 0xC0) {
        cp = lead & 0x1F;
        extra = 1;
    } else if ((lead & 0xF0) == 0xE0) {
        cp = lead & 0x0F;
        extra = 2;
    } else if ((lead & 0xF8) == 0xF0) {
        cp = lead & 0x07;
        extra = 3;
    } else {
        // A continuation byte (80h to BFh) in the lead's place ends here, as does F8h and above.
        return 0;
    }
    // Besides the lead, extra more bytes must remain. E2 82 at the end of the text leaves 2 with
    // extra 2, so the cut-off sequence is refused before the loop could read past the end.
    if (text.size() - i <= extra) {
        return 0;
    }
    for (size_t k = 1; k <= extra; ++k) {
        const auto next = static_cast<uint8_t>(text[i + k]);
        if ((next & 0xC0) != 0x80) {
            return 0;
        }
        // Each continuation byte adds six low bits: C3 A9 starts as 3 and becomes 3 * 64 + 29h =
        // E9h.
        cp = (cp << 6) | (next & 0x3F);
    }
    const bool surrogate = cp >= kFirstSurrogate && cp <= kLastSurrogate;
    // These can be judged only once all bits are in: ED A0 80 decodes to the surrogate D800, and
    // F4 90 80 80 to 110000h, just past the last code point.
    if (cp < kSmallestOfLength[extra] || cp > kLastCodePoint || surrogate) {
        return 0;
    }
    return extra + 1;
}

}  // namespace

// On failure, out keeps the characters decoded before the invalid sequence, so the result must be
// checked before out is used. Empty text succeeds with an empty out.
bool DecodeUtf8(const std::string& text, std::u32string& out) {
    out.clear();
    for (size_t i = 0; i < text.size();) {
        char32_t cp = 0;
        const size_t length = DecodeOne(text, i, cp);
        if (length == 0) {
            return false;
        }
        out.push_back(cp);
        i += length;
    }
    return true;
}

// The offset is that of the sequence's first byte, not of the byte that breaks it: 61 C3 62 gives
// 1. Valid text, empty text included, gives npos.
size_t FirstInvalidUtf8(std::string_view text) {
    for (size_t i = 0; i < text.size();) {
        char32_t cp = 0;
        const size_t length = DecodeOne(text, i, cp);
        if (length == 0) {
            return i;
        }
        i += length;
    }
    return std::string_view::npos;
}

// The caller must pass a valid code point, as neither surrogates nor the upper limit are checked
// here. The limits match kSmallestOfLength, so the shortest form is chosen: U+20AC takes the
// three-byte branch and becomes E2 82 AC.
std::string EncodeUtf8(char32_t cp) {
    std::string s;
    if (cp < 0x80) {
        s += static_cast<char>(cp);
    } else if (cp < 0x800) {
        s += static_cast<char>(0xC0 | (cp >> 6));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        s += static_cast<char>(0xE0 | (cp >> 12));
        s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        s += static_cast<char>(0xF0 | (cp >> 18));
        s += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    }
    return s;
}
