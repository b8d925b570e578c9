// A picture or brick-image file of one display, damaged at will, played through the whole
// program: title picture, help and options pages, a short game with drops, the stack and the
// pause, the name entry and the top-ten table. Every block is drawn where the game draws it.
// The build chooses the display (PALVEK_FUZZ_DISPLAY) and the file (PALVEK_FUZZ_TITLE).
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include "files/images.h"
#include "fuzz/fuzz_support.h"
#include "game/flow.h"

namespace {

constexpr DisplayKind kKind = PALVEK_FUZZ_DISPLAY;

// Every screen of the program once, in the order a player meets them. The speed test keeps
// the options page busy for a while, and the ESCs end the game whatever it is doing then.
constexpr const char* kKeys =
    "F1 wait 20 SPACE "
    "wait 20 F3 wait 20 F1 wait 20 F2 wait 20 + - wait 20 ESC "
    "wait 2000 F2 "
    "wait 300 SPACE wait 400 INS wait 300 SPACE wait 400 p wait 50 x "
    "wait 300 1 wait 300 SPACE wait 400 ENTER wait 300 SPACE "
    "wait 400 ESC wait 400 ESC wait 400 ESC wait 400 ESC "
    "wait 50 \"Fuzz\" ENTER wait 50 F1 wait 50 Y";

std::vector<uint8_t> ReadBack(const char* name) {
    std::ifstream in(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    SetUpWorkspace(kKind);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The display kind is known only once the platform runs; the names follow from it.
    displayKind = kKind;
    const char* name = PALVEK_FUZZ_TITLE ? TitlePictureFileName() : BrickImageFileName();
    WriteInput(name, data, size);
    WriteInput("PALVEK.TOP", nullptr, 0);
    RunGuarded(kKeys, [] { RunProgram(); });
    // The game only ever reads its picture files.
    if (size > 0 && ReadBack(name) != std::vector<uint8_t>(data, data + size)) {
        std::abort();
    }
    return 0;
}
