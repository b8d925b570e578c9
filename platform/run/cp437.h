// Code page 437, the character set of every text and key byte of the game.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The code-page-437 byte of a Unicode character; none when the code page lacks it.
std::optional<uint8_t> UnicodeToCp437(char32_t character);
char32_t Cp437ToUnicode(uint8_t byte);

// Decodes UTF-8 into code points; false when the text is not valid UTF-8 (overlong forms,
// surrogates and code points beyond U+10FFFF included).
bool DecodeUtf8(const std::string& text, std::u32string& out);
// The offset of the first byte that does not begin a valid UTF-8 sequence; npos when none.
size_t FirstInvalidUtf8(std::string_view text);
std::string EncodeUtf8(char32_t character);
