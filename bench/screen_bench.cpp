// The cost of turning the visible screen into the window's pixels in each display set-up:
// the palette lookup alone, and blown up to cover a 1280 x 960 window.
#include <benchmark/benchmark.h>

#include "display/display_profile.h"
#include "display/playfield.h"
#include "game/state.h"
#include "platform/video.h"
#include "support/test_support.h"
#include "window_pixels.h"

namespace {

constexpr int kWindowWidth = 1280;
constexpr int kWindowHeight = 960;

void Convert(benchmark::State& state, DisplayKind kind, bool toWindowSize) {
    GameFixture game(kind);
    DrawPlayfield();
    StartGame();
    const ScreenView view = VisibleScreen();
    const int scaleX = toWindowSize ? CoveringScale(kWindowWidth, view.width) : 1;
    const int scaleY = toWindowSize ? CoveringScale(kWindowHeight, view.height) : 1;
    WindowPixels out;
    for (auto _ : state) {
        ConvertToWindow(VisibleScreen(), scaleX, scaleY, out);
        benchmark::DoNotOptimize(out.argb.data());
        benchmark::ClobberMemory();
    }
    state.SetLabel(std::to_string(view.width) + "x" + std::to_string(view.height) + " -> " +
                   std::to_string(out.width) + "x" + std::to_string(out.height));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * out.width * out.height *
                            static_cast<int64_t>(sizeof(uint32_t)));
}

void BM_ScreenPalette(benchmark::State& state, DisplayKind kind) {
    Convert(state, kind, false);
}
BENCHMARK_CAPTURE(BM_ScreenPalette, vga, kVga256);
BENCHMARK_CAPTURE(BM_ScreenPalette, cga, kCga);
BENCHMARK_CAPTURE(BM_ScreenPalette, ega, kEga);

void BM_ScreenToWindow(benchmark::State& state, DisplayKind kind) {
    Convert(state, kind, true);
}
BENCHMARK_CAPTURE(BM_ScreenToWindow, vga, kVga256);
BENCHMARK_CAPTURE(BM_ScreenToWindow, cga, kCga);
BENCHMARK_CAPTURE(BM_ScreenToWindow, ega, kEga);

}  // namespace
