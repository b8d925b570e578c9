// Copies one row of pixels. The rows of the game's images are short (a brick's are 13 bytes,
// 26 on EGA), where a library copy of unknown length spends more on choosing its way than on
// the bytes: a row of 8 to 16 bytes is two 8-byte moves that may overlap in the middle.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

inline void CopyRow(uint8_t* to, const uint8_t* from, size_t bytes) {
    constexpr size_t kWord = sizeof(uint64_t);
    if (bytes >= kWord && bytes <= 2 * kWord) {
        uint64_t head;
        uint64_t tail;
        std::memcpy(&head, from, kWord);
        std::memcpy(&tail, from + bytes - kWord, kWord);
        std::memcpy(to, &head, kWord);
        std::memcpy(to + bytes - kWord, &tail, kWord);
        return;
    }
    std::memcpy(to, from, bytes);
}
