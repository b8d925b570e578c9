// A piece of what the player gave the program (an argument, a file name, a key script's
// token), fit for a one-line message: bytes that are not text show as \xHH, and a long piece
// shows its beginning only, so that a 16 MB token or a 100 KB argument makes a line of a
// sensible length.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

// At most this many characters of the piece are shown, then "...".
inline constexpr size_t kQuotedLength = 80;

std::string Quoted(std::string_view piece);
