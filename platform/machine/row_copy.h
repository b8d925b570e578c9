// Copies one row of pixels. The rows of the game's images are short (a brick's are 13 bytes,
// 26 on EGA), where a library copy of unknown length spends more on choosing its way than on
// the bytes: a row of 8 to 32 bytes is two moves of 8 or 16 bytes that may overlap.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

template <size_t kMove>
void CopyFromBothEnds(uint8_t* to, const uint8_t* from, size_t bytes) {
    uint8_t head[kMove];
    uint8_t tail[kMove];
    std::memcpy(head, from, kMove);
    std::memcpy(tail, from + bytes - kMove, kMove);
    std::memcpy(to, head, kMove);
    std::memcpy(to + bytes - kMove, tail, kMove);
}

inline void CopyRow(uint8_t* to, const uint8_t* from, size_t bytes) {
    constexpr size_t kShort = 8;
    constexpr size_t kLong = 16;
    if (bytes >= kShort && bytes <= kLong) {
        CopyFromBothEnds<kShort>(to, from, bytes);
    } else if (bytes > kLong && bytes <= 2 * kLong) {
        CopyFromBothEnds<kLong>(to, from, bytes);
    } else {
        std::memcpy(to, from, bytes);
    }
}
