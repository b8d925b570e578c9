// The emulated video hardware: text mode, BIOS mode 13h with its DAC, and the CGA and EGA
// video memory of the graphics library. Screenshots, the window and tests all read the
// visible screen through VisibleScreen.
#pragma once
#include <array>
#include <cstdint>

enum class VideoMode { Text, Vga256, Cga, Ega };

inline constexpr int kVgaWidth = 320;
inline constexpr int kVgaHeight = 200;
inline constexpr int kVgaFrameBytes = kVgaWidth * kVgaHeight;
inline constexpr int kDacTableBytes = 768;
inline constexpr int kEgaWidth = 640;
inline constexpr int kPlanarHeight = 200;
inline constexpr int kEgaPages = 2;

inline constexpr uint8_t kBiosModeText80 = 0x03;
inline constexpr uint8_t kBiosModeVga256 = 0x13;

// Video BIOS interrupt 10h, function 0: set video mode (0x13 or 0x03).
void BiosSetVideoMode(uint8_t mode);
// Video BIOS interrupt 10h, function 10h/12h: load count DAC registers from first on.
void BiosSetDacBlock(int first, int count, const uint8_t* table);
// The mode-13h frame buffer at A000:0000, 64000 bytes.
uint8_t* VgaVideoMemory();
// The 256 DAC registers, 3 six-bit values each.
const uint8_t* DacRegisters();

// CGA and EGA video memory, one byte a pixel holding the colour number, for the graphics library.
void SetPlanarMode(VideoMode mode, int width, int cgaPalette);
uint8_t* PlanarPage(int page);
void SetVisiblePage(int page);
void SetCgaPalette(int palette);
void SetBackgroundColour(int colour);

VideoMode CurrentVideoMode();

// The picture the monitor shows: colour numbers and the palette they show in.
struct ScreenView {
    VideoMode mode = VideoMode::Text;
    int width = 0;
    int height = 0;
    const uint8_t* pixels = nullptr;     // width * height colour numbers
    int paletteSize = 0;                 // 256, 16 or 4
    std::array<uint32_t, 256> rgb = {};  // 0xRRGGBB for each colour number
};
// The visible screen now; in text mode, the last graphics screen shown (mode Text, no pixels
// when the program never left text mode).
ScreenView VisibleScreen();
ScreenView LastGraphicsScreen();

// The sixteen standard colours of the EGA, as 0xRRGGBB.
extern const std::array<uint32_t, 16> kEgaColours;

void ResetVideo();
