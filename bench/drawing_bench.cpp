// The cost of the drawing the game does: the 256-colour routines, our graphics library on CGA
// and EGA, and the whole playing screen in each display set-up.
#include <benchmark/benchmark.h>

#include "base/state.h"
#include "display/display_profile.h"
#include "display/layout.h"
#include "display/playfield.h"
#include "display/text.h"
#include "display/vga.h"
#include "files/images.h"
#include "game/setup.h"
#include "platform/machine/bgi.h"
#include "platform/machine/clock.h"
#include "screens/popup.h"
#include "support/test_support.h"

namespace {

constexpr int32_t kSixDigits = 987654;
constexpr int kNumberWidth = 6;
constexpr int16_t kNumberX = 2;
constexpr int16_t kNumberY = 187;
constexpr uint8_t kBarColour = 77;
constexpr int16_t kBgiBarColour = 2;
constexpr BrickCode kCellBrick = 3;

// Every cell of the well in turn, so that no single spot of memory is measured.
struct CellWalk {
    int16_t row = kTopWellRow;
    int16_t column = 0;
    void Next() {
        column = static_cast<int16_t>((column + 1) % kColumns);
        if (column == 0) {
            row = static_cast<int16_t>(row % kBottomRow + 1);
        }
    }
};

void BM_VgaPutImageCell(benchmark::State& state) {
    GameFixture game(kVga256);
    CellWalk cell;
    for (auto _ : state) {
        VgaPutImage(CellX(cell.column, profile.scale), CellY(cell.row), BrickImages[kCellBrick]);
        cell.Next();
    }
    benchmark::DoNotOptimize(frameBuffer);
}
BENCHMARK(BM_VgaPutImageCell);

void BM_VgaBarScreen(benchmark::State& state) {
    GameFixture game(kVga256);
    for (auto _ : state) {
        VgaBar(0, 0, kVgaMaxX, kVgaMaxY, kBarColour);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_VgaBarScreen);

void BM_DrawLabelSixDigits(benchmark::State& state, DisplayKind kind) {
    GameFixture game(kind);
    const std::string text = RightAligned(kSixDigits, kNumberWidth);
    for (auto _ : state) {
        DrawLabel(kNumberX, kNumberY, text);
        benchmark::ClobberMemory();
    }
}
BENCHMARK_CAPTURE(BM_DrawLabelSixDigits, vga, kVga256);
BENCHMARK_CAPTURE(BM_DrawLabelSixDigits, cga, kCga);
BENCHMARK_CAPTURE(BM_DrawLabelSixDigits, ega, kEga);

void BM_BgiPutImageCell(benchmark::State& state, DisplayKind kind) {
    GameFixture game(kind);
    CellWalk cell;
    for (auto _ : state) {
        PutImage(CellX(cell.column, profile.scale), CellY(cell.row), BrickImages[kCellBrick],
                 NormalPut);
        cell.Next();
        benchmark::ClobberMemory();
    }
}
BENCHMARK_CAPTURE(BM_BgiPutImageCell, cga, kCga);
BENCHMARK_CAPTURE(BM_BgiPutImageCell, ega, kEga);

void BM_BgiBarScreen(benchmark::State& state, DisplayKind kind) {
    GameFixture game(kind);
    SetFillStyle(SolidFill, kBgiBarColour);
    for (auto _ : state) {
        Bar(0, 0, GetMaxX(), GetMaxY());
        benchmark::ClobberMemory();
    }
}
BENCHMARK_CAPTURE(BM_BgiBarScreen, cga, kCga);
BENCHMARK_CAPTURE(BM_BgiBarScreen, ega, kEga);

// The 256-colour playing screen takes the well's colour from the title picture's corner,
// which the screen drawn before has covered: the corner is put back before each drawing.
void RestoreWellSample(DisplayKind kind) {
    if (kind == kVga256) {
        VgaPutPixel(4, 4, kFixtureWellColour);
    }
}

void BM_DrawPlayfield(benchmark::State& state, DisplayKind kind) {
    GameFixture game(kind);
    for (auto _ : state) {
        RestoreWellSample(kind);
        DrawPlayfield();
        benchmark::ClobberMemory();
    }
}
BENCHMARK_CAPTURE(BM_DrawPlayfield, vga, kVga256);
BENCHMARK_CAPTURE(BM_DrawPlayfield, cga, kCga);
BENCHMARK_CAPTURE(BM_DrawPlayfield, ega, kEga);

// The redraw at the start of every game: counters, stack, bonus, row values and all cells.
void BM_StartGame(benchmark::State& state, DisplayKind kind) {
    GameFixture game(kind);
    DrawPlayfield();
    for (auto _ : state) {
        // The stack's tones move the game clock; back at 0, the guard of the fixture (an end
        // after a minute without keys) never ends the measurement.
        ResetGameClock();
        StartGame();
        benchmark::ClobberMemory();
    }
}
BENCHMARK_CAPTURE(BM_StartGame, vga, kVga256);
BENCHMARK_CAPTURE(BM_StartGame, cga, kCga);
BENCHMARK_CAPTURE(BM_StartGame, ega, kEga);

// The title picture put back from its buffer, as after the help and options screens.
void BM_RestoreTitlePicture(benchmark::State& state, DisplayKind kind) {
    GameFixture game(kind);
    ShowTitlePicture();
    for (auto _ : state) {
        RestoreTitlePicture();
        benchmark::ClobberMemory();
    }
}
BENCHMARK_CAPTURE(BM_RestoreTitlePicture, vga, kVga256);
BENCHMARK_CAPTURE(BM_RestoreTitlePicture, cga, kCga);
BENCHMARK_CAPTURE(BM_RestoreTitlePicture, ega, kEga);

// The pop-up box over the playing screen: the screen under it saved, the box drawn, and the
// screen put back.
void BM_PopupOpenClose(benchmark::State& state, DisplayKind kind) {
    GameFixture game(kind);
    DrawPlayfield();
    for (auto _ : state) {
        OpenPopup();
        ClosePopup();
        benchmark::ClobberMemory();
    }
}
BENCHMARK_CAPTURE(BM_PopupOpenClose, vga, kVga256);
BENCHMARK_CAPTURE(BM_PopupOpenClose, cga, kCga);
BENCHMARK_CAPTURE(BM_PopupOpenClose, ega, kEga);

}  // namespace
