#include "platform/machine/memory.h"

#include <cstdio>
#include <cstdlib>
#include <new>

#include "platform/machine/clock.h"
#include "platform/machine/runtime_error.h"

namespace {

// Enough for the end of a run: the exception itself, a screenshot's PNG, the record.
constexpr size_t kReserveBytes = 1024 * 1024;

void* gReserve = nullptr;
bool gReported = false;

}  // namespace

void ReportNoMemoryLeft() {
    if (!gReported) {
        gReported = true;
        // Written without building a string: there is no memory to build one.
        std::fprintf(stderr, "Runtime error %d: no memory left\n", kErrorOutOfMemory);
        std::fflush(stderr);
    }
}

void NoMemoryLeft() {
    if (gReserve != nullptr) {
        std::free(gReserve);
        gReserve = nullptr;
        throw std::bad_alloc();
    }
    ReportNoMemoryLeft();
    std::fflush(nullptr);
    std::_Exit(kErrorOutOfMemory);
}

void ReserveMemoryForTheEnd() {
    gReserve = std::malloc(kReserveBytes);
    std::set_new_handler(NoMemoryLeft);
}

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
