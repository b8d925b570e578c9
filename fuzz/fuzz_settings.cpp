// PALVEK.CFG, damaged at will: loaded, used to start the CGA display, and saved over itself.
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include "files/settings.h"
#include "fuzz/fuzz_support.h"

namespace {

constexpr const char* kFile = "PALVEK.CFG";
constexpr size_t kRecordBytes = 4;

std::vector<uint8_t> ReadBack() {
    std::ifstream in(kFile, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Check(bool ok) {
    if (!ok) {
        std::abort();
    }
}

// The saved file keeps its length and everything after the record; the record holds the
// values in force, and they are values the game can play with.
void CheckSaved(const uint8_t* data, size_t size) {
    Check(gameSpeed >= kFastestGameSpeed && gameSpeed <= kSlowestGameSpeed);
    Check(cgaPaletteIndex >= 0 && cgaPaletteIndex < kCgaModeCount);
    const std::vector<uint8_t> saved = ReadBack();
    Check(saved.size() == std::max(size, kRecordBytes));
    Check(std::equal(saved.begin() + kRecordBytes, saved.end(), data + kRecordBytes));
    Check((saved[0] | saved[1] << 8) == static_cast<uint16_t>(gameSpeed));
    Check((saved[2] | saved[3] << 8) == static_cast<uint16_t>(cgaPaletteIndex));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    SetUpWorkspace(kCga);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    WriteInput(kFile, data, size);
    bool saved = false;
    RunGuarded("", [&] {
        LoadSettings();
        InitDisplay(kCga);
        SaveSettings();
        saved = true;
    });
    // A file shorter than its record ends the run before anything is saved.
    Check(saved == (size == 0 || size >= kRecordBytes));
    if (saved) {
        CheckSaved(data, size);
    }
    return 0;
}
