// DOS memory blocks: reserved and released with their byte count.
#pragma once
#include <cstdint>

struct MemBlock {
    uint8_t* bytes = nullptr;
    uint32_t size = 0;
};

// Reserves size bytes, zero-filled; ends the program with run-time error 203 when none is left.
MemBlock GetMem(uint32_t size);
// Releases a block and leaves it empty; releasing an empty block does nothing.
void FreeMem(MemBlock& block);
