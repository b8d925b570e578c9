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

// Sets memory aside for the end of a program that runs out of it anywhere, not only in GetMem:
// the first allocation that fails releases the reserve and throws std::bad_alloc, which the
// program entry turns into run-time error 203 with its usual end (screenshot, logs). One
// failing after that reports the error and ends the program at once.
void ReserveMemoryForTheEnd();
// What a failed allocation does, for one made outside operator new (by a C library).
[[noreturn]] void NoMemoryLeft();
// The one line of run-time error 203 for a failure outside GetMem, written once a run.
void ReportNoMemoryLeft();
