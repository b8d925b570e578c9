// PALVEK.TOP, damaged at will: loaded, a score entered with a name typed at the keyboard, the
// top-ten table shown, and the table saved. Bytes after the table choose the new score and
// the display, so that every rank and every panel is reached.
#include <cstdlib>
#include <cstring>

#include "base/state.h"
#include "files/highscores.h"
#include "files/images.h"
#include "fuzz/fuzz_support.h"
#include "screens/top_ten.h"

namespace {

constexpr const char* kFile = "PALVEK.TOP";
constexpr size_t kTableBytes = kRanks * kHighScoreRecordBytes;
constexpr size_t kScoreEnd = kTableBytes + 4;
constexpr DisplayKind kKinds[] = {kVga256, kCga, kEga};

// A name with umlauts, longer than the table keeps, corrected once; then an extended key at
// the top-ten table. One key at a time, as a player types, so the keyboard buffer never fills.
constexpr const char* kKeys =
    "chr:142 wait 5 chr:153 wait 5 chr:154 wait 5 chr:132 wait 5 chr:148 wait 5 chr:129 "
    "wait 5 chr:225 wait 5 L wait 5 o wait 5 n wait 5 g wait 5 e wait 5 r wait 5 T wait 5 h "
    "wait 5 a wait 5 n wait 5 F wait 5 i wait 5 f wait 5 t wait 5 BS wait 5 ENTER wait 5 F1";

void Check(bool ok) {
    if (!ok) {
        std::abort();
    }
}

int32_t NewScore(const uint8_t* data, size_t size) {
    if (size < kScoreEnd) {
        return 0;
    }
    uint32_t value = 0;
    for (size_t i = 0; i < 4; ++i) {
        value |= static_cast<uint32_t>(data[kTableBytes + i]) << (8 * i);
    }
    return static_cast<int32_t>(value);
}

DisplayKind ChosenDisplay(const uint8_t* data, size_t size) {
    return size > kScoreEnd ? kKinds[data[kScoreEnd] % 3] : kVga256;
}

// What was saved reads back as the table in memory.
void CheckSavedTable() {
    HighScoreEntry saved[kRanks + 1];
    std::copy(std::begin(highScoreTable), std::end(highScoreTable), std::begin(saved));
    bool reread = false;
    RunGuarded("", [&] {
        LoadHighScores();
        reread = true;
    });
    Check(reread);
    for (int rank = 1; rank <= kRanks; ++rank) {
        Check(highScoreTable[rank].name.size() <= kMaxNameLength);
        Check(highScoreTable[rank].name == saved[rank].name);
        Check(highScoreTable[rank].score == saved[rank].score);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    SetUpWorkspace(kVga256);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    WriteInput(kFile, data, size);
    const DisplayKind kind = ChosenDisplay(data, size);
    bool saved = false;
    RunGuarded(kKeys, [&] {
        LoadHighScores();
        InitDisplay(kind);
        AllocateImages();
        score = NewScore(data, size);
        EnterHighScore();
        SaveHighScores();
        saved = true;
    });
    // Only a table cut short ends the run, at once, while it is read.
    Check(saved == (size == 0 || size >= kTableBytes));
    if (saved) {
        CheckSavedTable();
    }
    return 0;
}
