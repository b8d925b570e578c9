// The cost of turning the visible screen into the window's pixels in each display set-up:
// the palette lookup alone, and with the sharp scaling of a window without a graphics
// processor to 1280 x 960; and of a screenshot.
#include <benchmark/benchmark.h>

#include "base/state.h"
#include "display/display_profile.h"
#include "display/playfield.h"
#include "game/setup.h"
#include "platform/machine/video.h"
#include "platform/realtime/screen_pixels.h"
#include "platform/realtime/sharp_scale.h"
#include "platform/run/screenshot.h"
#include "support/test_support.h"

namespace {

constexpr int kWindowWidth = 1280;
constexpr int kWindowHeight = 960;

// The palette lookup and the scaling on the processor, as a window without a graphics
// processor does for every new picture.
void BM_ScreenToWindow(benchmark::State& state, DisplayKind kind) {
    GameFixture game(kind);
    DrawPlayfield();
    StartGame();
    const ScreenView view = VisibleScreen();
    std::vector<uint32_t> argb(static_cast<size_t>(view.width) * view.height);
    std::vector<uint32_t> window(static_cast<size_t>(kWindowWidth) * kWindowHeight);
    SharpScaler scaler;
    for (auto _ : state) {
        ScreenToArgb(VisibleScreen(), argb.data());
        scaler.Scale({argb.data(), view.width, view.height, view.width}, window.data(),
                     kWindowWidth, kWindowWidth, kWindowHeight);
        benchmark::DoNotOptimize(window.data());
        benchmark::ClobberMemory();
    }
    state.SetLabel(std::to_string(view.width) + "x" + std::to_string(view.height) + " -> " +
                   std::to_string(kWindowWidth) + "x" + std::to_string(kWindowHeight));
}

// A screenshot of the playing screen, as --screenshot and the script's shot write it.
void BM_WriteScreenshot(benchmark::State& state, DisplayKind kind) {
    GameFixture game(kind);
    DrawPlayfield();
    StartGame();
    const std::string path = game.dir.File("shot.png");
    for (auto _ : state) {
        WriteScreenshot(path, VisibleScreen());
    }
}

// The window's own conversion, as it uploads every new picture.
void BM_ScreenPalette(benchmark::State& state, DisplayKind kind) {
    GameFixture game(kind);
    DrawPlayfield();
    StartGame();
    const ScreenView view = VisibleScreen();
    std::vector<uint32_t> argb(static_cast<size_t>(view.width) * view.height);
    for (auto _ : state) {
        ScreenToArgb(VisibleScreen(), argb.data());
        benchmark::DoNotOptimize(argb.data());
        benchmark::ClobberMemory();
    }
    state.SetLabel(std::to_string(view.width) + "x" + std::to_string(view.height));
}
BENCHMARK_CAPTURE(BM_ScreenPalette, vga, kVga256);
BENCHMARK_CAPTURE(BM_ScreenPalette, cga, kCga);
BENCHMARK_CAPTURE(BM_ScreenPalette, ega, kEga);

BENCHMARK_CAPTURE(BM_ScreenToWindow, vga, kVga256);
BENCHMARK_CAPTURE(BM_ScreenToWindow, cga, kCga);
BENCHMARK_CAPTURE(BM_ScreenToWindow, ega, kEga);

BENCHMARK_CAPTURE(BM_WriteScreenshot, vga, kVga256);
BENCHMARK_CAPTURE(BM_WriteScreenshot, cga, kCga);
BENCHMARK_CAPTURE(BM_WriteScreenshot, ega, kEga);

}  // namespace
