#include "platform/machine/memory.h"

#include <new>

#include "platform/machine/clock.h"
#include "platform/machine/runtime_error.h"

MemBlock GetMem(uint32_t size) {
    NotePlatformCall();
    auto* bytes = new (std::nothrow) uint8_t[size == 0 ? 1 : size]();
    if (bytes == nullptr) {
        RunTimeError(kErrorOutOfMemory, "",
                     "no memory left for a block of " + std::to_string(size) + " bytes");
    }
    return {bytes, size};
}

void FreeMem(MemBlock& block) {
    NotePlatformCall();
    delete[] block.bytes;
    block = {};
}
