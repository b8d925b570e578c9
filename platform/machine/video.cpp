/*
 * Keeps the emulated screen in memory: one-byte pixels, palette registers and the current mode,
 * all in a single state object. Setting a mode clears that mode's buffer; drawing code then writes
 * through the raw pointers handed out here, and a reader asks for a view, which pairs the live
 * pixels with a palette resolved to RGB. Leaving graphics for text first copies the picture, so a
 * view can still be had in text mode.
 */
#include "platform/machine/video.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/machine/clock.h"
#include "platform/machine/machine_hooks.h"

const std::array<uint32_t, 16> kEgaColours = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

namespace {

constexpr int kCgaPalettes = 4;
constexpr int kCgaColours = 4;
constexpr int kEgaColourCount = 16;
constexpr int kDacRegisters = 256;
constexpr uint8_t kDacMax = 63;

// Colours 1..3 of the CGA palettes C0..C3, as EGA colour numbers.
constexpr int kCgaPaletteColours[kCgaPalettes][kCgaColours - 1] = {
    {10, 12, 14},  // C0: light green, light red, yellow
    {11, 13, 15},  // C1: light cyan, light magenta, white
    {2, 4, 6},     // C2: green, red, brown
    {3, 5, 7},     // C3: cyan, magenta, light grey
};

// lastView.pixels points into lastShown, so the two must change together.
struct VideoState {
    VideoMode mode = VideoMode::Text;
    std::vector<uint8_t> vga = std::vector<uint8_t>(kVgaFrameBytes);
    std::array<uint8_t, kDacTableBytes> dac = {};
    std::vector<uint8_t> planar = std::vector<uint8_t>(kEgaPages * kEgaWidth * kPlanarHeight);
    int planarWidth = kEgaWidth;
    int visiblePage = 0;
    int cgaPalette = 0;
    int backgroundColour = 0;
    std::vector<uint8_t> lastShown;
    ScreenView lastView;
};

VideoState& Video() {
    static VideoState state;
    return state;
}

// Takes one 8-bit channel down to the DAC's six bits: 0xAA (170) becomes 42, 0xFF becomes 63.
uint8_t SixBits(uint32_t rgb, int shift) {
    return static_cast<uint8_t>(((rgb >> shift) & 0xFF) >> 2);
}

// The DAC table the BIOS loads for mode 13h: the sixteen EGA colours, a grey ramp, and a
// wheel of 24 hues at three saturations and three intensities.
void LoadDefaultDac(std::array<uint8_t, kDacTableBytes>& dac) {
    // The colours below fill registers 0 to 247 (16 + 16 + 216); the last eight stay black from
    // this fill.
    dac.fill(0);
    int reg = 0;
    auto set = [&](int r, int g, int b) {
        dac[reg * 3] = static_cast<uint8_t>(r);
        dac[reg * 3 + 1] = static_cast<uint8_t>(g);
        dac[reg * 3 + 2] = static_cast<uint8_t>(b);
        ++reg;
    };
    for (uint32_t rgb : kEgaColours) {
        set(SixBits(rgb, 16), SixBits(rgb, 8), SixBits(rgb, 0));
    }
    constexpr int kGreys = 16;
    for (int i = 0; i < kGreys; ++i) {
        // Integer division rounds down: step 1 gives 4, step 15 gives exactly 63.
        const int v = i * kDacMax / (kGreys - 1);
        set(v, v, v);
    }
    constexpr int kIntensities[3] = {63, 28, 16};
    constexpr int kHueSteps = 24;
    for (int intensity : kIntensities) {
        for (int saturation = 0; saturation < 3; ++saturation) {
            // The weakest channel's level: for intensity 63 it is 0, 15, then 31, so each round of
            // hues is paler than the one before.
            const int low = intensity * saturation / 4;
            for (int step = 0; step < kHueSteps; ++step) {
                const int sector = step / 4;
                const int rise = low + (intensity - low) * (step % 4) / 4;
                const int fall = intensity - (intensity - low) * (step % 4) / 4;
                // Rows are stored blue, green, red and read backwards by set. The wheel thus
                // starts at pure blue, register 32 being (0, 0, 63), and reaches cyan (0, 63, 63)
                // four steps later.
                const int table[6][3] = {{intensity, rise, low}, {fall, intensity, low},
                                         {low, intensity, rise}, {low, fall, intensity},
                                         {rise, low, intensity}, {intensity, low, fall}};
                set(table[sector][2], table[sector][1], table[sector][0]);
            }
        }
    }
}

// Adding 31, half the divisor, rounds to the nearest: 42 gives 170 and 63 gives 255, so the EGA
// colours survive the trip through the DAC unchanged. Bits above the sixth are dropped, so 64
// counts as 0.
uint32_t Widen(uint8_t v) {
    return (static_cast<uint32_t>(v & kDacMax) * 255 + 31) / 63;
}

// The view borrows the live buffer, so later drawing shows through it, but its palette is a copy
// taken now. Text mode sets no pixels, which RememberGraphicsScreen relies on.
ScreenView CurrentView() {
    VideoState& v = Video();
    ScreenView view;
    view.mode = v.mode;
    switch (v.mode) {
        case VideoMode::Text:
            return view;
        case VideoMode::Vga256:
            view.width = kVgaWidth;
            view.height = kVgaHeight;
            view.pixels = v.vga.data();
            view.paletteSize = kDacRegisters;
            for (int i = 0; i < kDacRegisters; ++i) {
                view.rgb[i] = Widen(v.dac[i * 3]) << 16 | Widen(v.dac[i * 3 + 1]) << 8 |
                              Widen(v.dac[i * 3 + 2]);
            }
            return view;
        case VideoMode::Cga:
            view.width = v.planarWidth;
            view.height = kPlanarHeight;
            view.pixels = v.planar.data();
            view.paletteSize = kCgaColours;
            // Colour 0 is the background, so the palette table holds just colours 1 to 3, hence
            // the i - 1 below.
            view.rgb[0] = kEgaColours[v.backgroundColour];
            for (int i = 1; i < kCgaColours; ++i) {
                view.rgb[i] = kEgaColours[kCgaPaletteColours[v.cgaPalette][i - 1]];
            }
            return view;
        case VideoMode::Ega:
            view.width = v.planarWidth;
            view.height = kPlanarHeight;
            // Pages lie a full kEgaWidth * kPlanarHeight apart even when planarWidth differs;
            // PlanarPage uses the same spacing.
            view.pixels = v.planar.data() + v.visiblePage * kEgaWidth * kPlanarHeight;
            view.paletteSize = kEgaColourCount;
            std::copy(kEgaColours.begin(), kEgaColours.end(), view.rgb.begin());
            // Must follow the copy, which would otherwise put black back in entry 0.
            view.rgb[0] = kEgaColours[v.backgroundColour];
            return view;
    }
    return view;
}

// Keeps a copy of the graphics screen that is about to disappear, for the final screenshot.
void RememberGraphicsScreen() {
    VideoState& v = Video();
    ScreenView view = CurrentView();
    if (view.pixels == nullptr) {
        return;
    }
    // Copied because the next mode set clears the live buffer. The view is then pointed at the
    // copy before it is stored.
    v.lastShown.assign(view.pixels, view.pixels + view.width * view.height);
    view.pixels = v.lastShown.data();
    v.lastView = view;
}

void EnterMode(VideoMode mode) {
    VideoState& v = Video();
    // Runs before the mode changes, since CurrentView picks the buffer by the old mode. Going from
    // text to text keeps the picture remembered earlier.
    if (mode == VideoMode::Text && v.mode != VideoMode::Text) {
        RememberGraphicsScreen();
    }
    v.mode = mode;
}

}  // namespace

// Mode numbers other than kBiosModeVga256 all lead to text. The hook runs before the frame and the
// DAC are reset.
void BiosSetVideoMode(uint8_t mode) {
    NotePlatformCall();
    VideoState& v = Video();
    if (mode == kBiosModeVga256) {
        Hooks().GraphicsStarting();
        std::fill(v.vga.begin(), v.vga.end(), 0);
        LoadDefaultDac(v.dac);
        EnterMode(VideoMode::Vga256);
    } else {
        EnterMode(VideoMode::Text);
    }
}

void BiosSetDacBlock(int first, int count, const uint8_t* table) {
    NotePlatformCall();
    VideoState& v = Video();
    // Limits the block to the table's end: first 250 with count 10 loads six registers, and first
    // 256 loads none.
    first = std::clamp(first, 0, kDacRegisters);
    count = std::clamp(count, 0, kDacRegisters - first);
    std::memcpy(v.dac.data() + first * 3, table, static_cast<size_t>(count) * 3);
}

// One byte per pixel, each the number of a DAC register. Writes show in the next view with no
// further call.
uint8_t* VgaVideoMemory() {
    return Video().vga.data();
}

// Three bytes per register in the order red, green, blue, as loaded and not yet widened to eight
// bits.
const uint8_t* DacRegisters() {
    return Video().dac.data();
}

// Clears all pages and shows page 0, but the background colour carries over from before.
void SetPlanarMode(VideoMode mode, int width, int cgaPalette) {
    VideoState& v = Video();
    std::fill(v.planar.begin(), v.planar.end(), 0);
    v.planarWidth = width;
    v.visiblePage = 0;
    v.cgaPalette = std::clamp(cgaPalette, 0, kCgaPalettes - 1);
    EnterMode(mode);
}

uint8_t* PlanarPage(int page) {
    VideoState& v = Video();
    return v.planar.data() + std::clamp(page, 0, kEgaPages - 1) * kEgaWidth * kPlanarHeight;
}

void SetVisiblePage(int page) {
    Video().visiblePage = std::clamp(page, 0, kEgaPages - 1);
}

void SetCgaPalette(int palette) {
    Video().cgaPalette = std::clamp(palette, 0, kCgaPalettes - 1);
}

void SetBackgroundColour(int colour) {
    Video().backgroundColour = std::clamp(colour, 0, kEgaColourCount - 1);
}

VideoMode CurrentVideoMode() {
    return Video().mode;
}

// In text mode this falls back on the last remembered graphics picture.
ScreenView VisibleScreen() {
    if (Video().mode == VideoMode::Text) {
        return LastGraphicsScreen();
    }
    return CurrentView();
}

// Its pixels stay valid until graphics is next left for text or ResetVideo runs. While graphics is
// showing, this is still the earlier picture, not the current one.
ScreenView LastGraphicsScreen() {
    return Video().lastView;
}

// Replaces the buffers too, so pointers and views obtained earlier must be fetched again.
void ResetVideo() {
    Video() = VideoState();
}
