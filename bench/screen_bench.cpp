// The cost of turning the visible screen into the window's pixels in each display set-up:
// the palette lookup alone, and blown up to cover a 1280 x 960 window.
#include <benchmark/benchmark.h>

#include "display/display_profile.h"
#include "display/playfield.h"
#include "game/setup.h"
#include "game/state.h"
#include "platform/machine/video.h"
#include "platform/window/screen_pixels.h"
#include "support/test_support.h"
#include "window_pixels.h"

namespace {

constexpr int kWindowWidth = 1280;
constexpr int kWindowHeight = 960;

// Blown up on the processor to cover the window, as an upper bound: the window itself leaves
// the scaling to the renderer.
void BM_ScreenToWindow(benchmark::State& state, DisplayKind kind) {
    GameFixture game(kind);
    DrawPlayfield();
    StartGame();
    const ScreenView view = VisibleScreen();
    const int scaleX = CoveringScale(kWindowWidth, view.width);
    const int scaleY = CoveringScale(kWindowHeight, view.height);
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

}  // namespace
