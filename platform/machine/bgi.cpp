#include "platform/machine/bgi.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/machine/clock.h"
#include "platform/machine/machine_hooks.h"
#include "platform/machine/row_copy.h"
#include "platform/machine/video.h"

namespace {

constexpr int kCgaWidth = 320;
constexpr int kCgaModes = 4;
constexpr int kCgaBitsPerPixel = 2;
constexpr int kCgaPixelsPerByte = 8 / kCgaBitsPerPixel;
constexpr int kEgaPlanes = 4;
constexpr int kGlyphSize = 8;
constexpr uint8_t kCgaHighestColour = 3;
constexpr uint8_t kEgaHighestColour = 15;
constexpr int16_t kGrInvalidDriver = -4;
constexpr int16_t kBestCgaMode = 4;
constexpr int16_t kBestEgaMode = 1;
constexpr int16_t kBestVgaMode = 2;

struct BgiState {
    bool graphics = false;
    int16_t driver = 0;
    int width = kEgaWidth;
    int height = kPlanarHeight;
    uint8_t highestColour = kEgaHighestColour;
    int activePage = 0;
    int16_t colour = kEgaHighestColour;
    int16_t fillPattern = SolidFill;
    int16_t fillColour = kEgaHighestColour;
    uint8_t userPattern[8] = {};
    int16_t thickness = NormWidth;
    int16_t justifyX = LeftText;
    int16_t justifyY = TopText;
};

BgiState gBgi;

bool IsCga() {
    return gBgi.driver == kCgaDriver;
}

// Bytes a row of an image block takes: 2 bits a pixel on CGA, four bit planes on EGA.
uint32_t RowBytes(uint32_t width) {
    const uint32_t groups = (width + 7) / 8;
    return groups * (IsCga() ? kCgaBitsPerPixel : kEgaPlanes);
}

uint32_t BlockBytes(uint32_t width, uint32_t height) {
    return kImageHeaderBytes + height * RowBytes(width) + kImageTrailerBytes;
}

uint8_t* Page() {
    return PlanarPage(gBgi.activePage);
}

bool OnScreen(int x, int y) {
    return x >= 0 && y >= 0 && x < gBgi.width && y < gBgi.height;
}

void PutPixel(int x, int y, int colour) {
    if (OnScreen(x, y)) {
        Page()[y * gBgi.width + x] = static_cast<uint8_t>(colour & gBgi.highestColour);
    }
}

// The drawing state that InitGraph and SetGraphMode leave.
void ResetDrawingState() {
    gBgi.colour = gBgi.highestColour;
    gBgi.fillPattern = SolidFill;
    gBgi.fillColour = gBgi.highestColour;
    std::memset(gBgi.userPattern, 0xFF, sizeof gBgi.userPattern);
    gBgi.thickness = NormWidth;
    gBgi.justifyX = LeftText;
    gBgi.justifyY = TopText;
    gBgi.activePage = 0;
}

void EnterGraphicsMode(int16_t driver, int16_t mode) {
    Hooks().GraphicsStarting();
    gBgi.graphics = true;
    gBgi.driver = driver;
    if (driver == kCgaDriver) {
        gBgi.width = kCgaWidth;
        gBgi.highestColour = kCgaHighestColour;
        SetPlanarMode(VideoMode::Cga, kCgaWidth, std::clamp<int>(mode, 0, kCgaModes - 1));
    } else {
        gBgi.width = kEgaWidth;
        gBgi.highestColour = kEgaHighestColour;
        SetPlanarMode(VideoMode::Ega, kEgaWidth, 0);
    }
    gBgi.height = kPlanarHeight;
    SetBackgroundColour(0);
    ResetDrawingState();
}

uint8_t FillColourAt(int x, int y) {
    switch (gBgi.fillPattern) {
        case EmptyFill:
            return 0;
        case UserFill: {
            const uint8_t row = gBgi.userPattern[y & 7];
            return (row >> (7 - (x & 7))) & 1 ? static_cast<uint8_t>(gBgi.fillColour) : 0;
        }
        default:
            return static_cast<uint8_t>(gBgi.fillColour);
    }
}

void PlotLinePixel(int x, int y, bool steep) {
    if (gBgi.thickness != ThickWidth) {
        PutPixel(x, y, gBgi.colour);
    } else if (steep) {
        for (int d = -1; d <= 1; ++d) {
            PutPixel(x + d, y, gBgi.colour);
        }
    } else {
        for (int d = -1; d <= 1; ++d) {
            PutPixel(x, y + d, gBgi.colour);
        }
    }
}

void StoreWord(uint8_t* at, uint32_t value) {
    at[0] = static_cast<uint8_t>(value);
    at[1] = static_cast<uint8_t>(value >> 8);
}

uint32_t LoadWord(const uint8_t* at) {
    return at[0] | at[1] << 8;
}

// Screen pixels a row of an image block is decoded in: eight at a time, a group of pixels
// being the unit of the bit planes (EGA) and of two bytes of four pixels each (CGA).
constexpr int kGroupPixels = 8;
constexpr int kMaxVisibleGroups = kEgaWidth / kGroupPixels + 1;

// Every byte of a bit plane spread to eight pixels, leftmost pixel in the lowest byte of the
// word, so that a word stored to memory lies in screen order.
constexpr std::array<uint64_t, 256> MakePlaneSpread() {
    std::array<uint64_t, 256> table = {};
    for (int byte = 0; byte < 256; ++byte) {
        for (int i = 0; i < kGroupPixels; ++i) {
            const uint64_t bit = (byte >> (kGroupPixels - 1 - i)) & 1;
            table[byte] |= bit << (kGroupPixels * i);
        }
    }
    return table;
}

// Every CGA byte spread to its four pixels of two bits, leftmost pixel in the lowest byte.
constexpr std::array<uint32_t, 256> MakeCgaSpread() {
    std::array<uint32_t, 256> table = {};
    for (int byte = 0; byte < 256; ++byte) {
        for (int i = 0; i < kCgaPixelsPerByte; ++i) {
            const uint32_t colour = (byte >> (6 - kCgaBitsPerPixel * i)) & kCgaHighestColour;
            table[byte] |= colour << (kGroupPixels * i);
        }
    }
    return table;
}

static_assert(std::endian::native == std::endian::little,
              "image rows are decoded eight pixels to a little-endian word");
constexpr std::array<uint64_t, 256> kPlaneSpread = MakePlaneSpread();
constexpr std::array<uint32_t, 256> kCgaSpread = MakeCgaSpread();

// Decodes groups first..last of an image row into out, eight colour numbers a group.
void DecodeGroups(const uint8_t* row, uint32_t groups, uint32_t first, uint32_t last,
                  uint8_t* out) {
    const bool cga = IsCga();
    for (uint32_t g = first; g <= last; ++g, out += kGroupPixels) {
        uint64_t pixels = 0;
        if (cga) {
            pixels = kCgaSpread[row[2 * g]] | static_cast<uint64_t>(kCgaSpread[row[2 * g + 1]])
                                                  << 32;
        } else {
            pixels = kPlaneSpread[row[g]] | kPlaneSpread[row[groups + g]] << 1 |
                     kPlaneSpread[row[2 * groups + g]] << 2 |
                     kPlaneSpread[row[3 * groups + g]] << 3;
        }
        std::memcpy(out, &pixels, sizeof pixels);
    }
}

// The lowest bit of each of eight pixels (leftmost in the lowest byte) as one bit-plane byte,
// leftmost pixel in the high bit: the multiplication moves bit 8i to bit 63 - i, and no two
// of the shifted bits meet, so nothing carries.
uint8_t PlaneByte(uint64_t pixels) {
    constexpr uint64_t kLowBits = 0x0101010101010101;
    constexpr uint64_t kGather = 0x8040201008040201;
    return static_cast<uint8_t>(((pixels & kLowBits) * kGather) >> 56);
}

// Packs one row of the screen; the pixels of the row off the screen are stored as colour 0.
void PackRow(uint8_t* row, int x0, int y, uint32_t width, std::vector<uint8_t>& pixels) {
    const uint32_t groups = (width + 7) / 8;
    std::fill(pixels.begin(), pixels.end(), 0);
    if (y >= 0 && y < gBgi.height) {
        const int64_t first = std::max<int64_t>(0, -x0);
        const int64_t last = std::min<int64_t>(width, gBgi.width - x0);
        if (first < last) {
            std::memcpy(pixels.data() + first, Page() + y * gBgi.width + x0 + first,
                        static_cast<size_t>(last - first));
        }
    }
    if (IsCga()) {
        const uint8_t* p = pixels.data();
        for (uint32_t i = 0; i < RowBytes(width); ++i, p += kCgaPixelsPerByte) {
            row[i] = static_cast<uint8_t>(p[0] << 6 | p[1] << 4 | p[2] << 2 | p[3]);
        }
        return;
    }
    for (uint32_t g = 0; g < groups; ++g) {
        uint64_t group = 0;
        std::memcpy(&group, pixels.data() + g * kGroupPixels, sizeof group);
        for (int plane = 0; plane < kEgaPlanes; ++plane) {
            row[plane * groups + g] = PlaneByte(group >> plane);
        }
    }
}

// The pixels of a row from x0 on, width long, that fall on the screen: [first, last).
struct Span {
    int64_t first;
    int64_t last;
    bool empty() const { return first >= last; }
};

Span VisiblePart(int x0, int y, uint32_t width) {
    if (y < 0 || y >= gBgi.height) {
        return {0, 0};
    }
    return {std::max<int64_t>(0, -x0), std::min<int64_t>(width, gBgi.width - x0)};
}

// Decodes only the groups that reach the screen, then copies the visible pixels in one go.
void UnpackRow(uint8_t* page, const uint8_t* row, int x0, int y, uint32_t width) {
    const Span visible = VisiblePart(x0, y, width);
    if (visible.empty()) {
        return;
    }
    const uint32_t groups = (width + 7) / 8;
    const auto firstGroup = static_cast<uint32_t>(visible.first / kGroupPixels);
    const auto lastGroup = static_cast<uint32_t>((visible.last - 1) / kGroupPixels);
    uint8_t decoded[kMaxVisibleGroups * kGroupPixels];
    DecodeGroups(row, groups, firstGroup, lastGroup, decoded);
    CopyRow(page + y * gBgi.width + x0 + visible.first,
            decoded + (visible.first - static_cast<int64_t>(firstGroup) * kGroupPixels),
            static_cast<size_t>(visible.last - visible.first));
}

// The game puts a few small images over and over (a falling brick's frame some 170 times a
// drop, the carrier's cells at every step): the last few are kept decoded, each found again
// by its bytes, so that putting one again only copies its rows.
constexpr size_t kDecodedImages = 4;
constexpr size_t kMaxDecodedBlockBytes = 1024;

struct DecodedImage {
    bool cga = false;
    std::vector<uint8_t> bytes;   // the block as it was decoded
    std::vector<uint8_t> pixels;  // its colour numbers, a whole number of groups a row
};

std::array<DecodedImage, kDecodedImages> gDecoded;
size_t gNextDecoded = 0;

const DecodedImage& Decoded(const uint8_t* bytes, size_t size, uint32_t width, uint32_t height) {
    for (const DecodedImage& image : gDecoded) {
        if (image.cga == IsCga() && image.bytes.size() == size &&
            std::memcmp(image.bytes.data(), bytes, size) == 0) {
            return image;
        }
    }
    DecodedImage& image = gDecoded[gNextDecoded];
    gNextDecoded = (gNextDecoded + 1) % kDecodedImages;
    image.cga = IsCga();
    image.bytes.assign(bytes, bytes + size);
    const uint32_t groups = (width + 7) / 8;
    image.pixels.resize(static_cast<size_t>(groups) * kGroupPixels * height);
    const uint8_t* row = bytes + kImageHeaderBytes;
    for (uint32_t r = 0; r < height; ++r, row += RowBytes(width)) {
        DecodeGroups(row, groups, 0, groups - 1, image.pixels.data() + r * groups * kGroupPixels);
    }
    return image;
}

void PutDecodedRow(uint8_t* page, const uint8_t* pixels, int x0, int y, uint32_t width) {
    const Span visible = VisiblePart(x0, y, width);
    if (!visible.empty()) {
        CopyRow(page + y * gBgi.width + x0 + visible.first, pixels + visible.first,
                static_cast<size_t>(visible.last - visible.first));
    }
}

// One screen row of a bar: solid fills are a single memset, the user pattern repeats every
// eight pixels counted from the screen's left edge.
void FillRow(int left, int right, int y) {
    uint8_t* row = Page() + y * gBgi.width;
    if (gBgi.fillPattern != UserFill) {
        const auto colour = static_cast<uint8_t>(FillColourAt(left, y) & gBgi.highestColour);
        std::memset(row + left, colour, static_cast<size_t>(right - left + 1));
        return;
    }
    uint8_t cycle[kGroupPixels];
    for (int i = 0; i < kGroupPixels; ++i) {
        cycle[i] = static_cast<uint8_t>(FillColourAt(i, y) & gBgi.highestColour);
    }
    for (int x = left; x <= right; ++x) {
        row[x] = cycle[x % kGroupPixels];
    }
}

// The set pixels of one 8x8 glyph, the parts off the screen left out.
void PlotGlyph(uint8_t* page, const uint8_t* glyph, int cellX, int top, uint8_t colour) {
    for (int row = 0; row < kGlyphSize; ++row) {
        const int y = top + row;
        if (glyph[row] == 0 || y < 0 || y >= gBgi.height) {
            continue;
        }
        uint8_t* line = page + y * gBgi.width;
        for (int col = 0; col < kGlyphSize; ++col) {
            const int x = cellX + col;
            if ((glyph[row] & (0x80 >> col)) && x >= 0 && x < gBgi.width) {
                line[x] = colour;
            }
        }
    }
}

}  // namespace

int16_t RegisterBGIdriver(int16_t driver) {
    NotePlatformCall();
    return driver == kCgaDriver || driver == kEgaDriver ? driver : kGrInvalidDriver;
}

void DetectGraph(int16_t& driver, int16_t& mode) {
    NotePlatformCall();
    driver = Hooks().DetectedAdapter().value_or(kVgaDriver);
    switch (driver) {
        case kCgaDriver:
            mode = kBestCgaMode;
            break;
        case kEgaDriver:
            mode = kBestEgaMode;
            break;
        case kVgaDriver:
            mode = kBestVgaMode;
            break;
        default:
            mode = 0;
    }
}

// Only the CGA driver (modes C0..C3) and the EGA driver's 640x200 mode are linked in; any other
// request leaves the screen in text mode and reports the driver as not found.
void InitGraph(int16_t& driver, int16_t& mode, const std::string&) {
    NotePlatformCall();
    if (driver == kDetect) {
        DetectGraph(driver, mode);
    }
    if (driver != kCgaDriver && driver != kEgaDriver) {
        driver = kGrNotDetected;
        return;
    }
    EnterGraphicsMode(driver, driver == kCgaDriver ? mode : kEgaLo);
}

void SetGraphMode(int16_t mode) {
    NotePlatformCall();
    if (gBgi.graphics) {
        EnterGraphicsMode(gBgi.driver, mode);
    }
}

void RestoreCrtMode() {
    NotePlatformCall();
    if (gBgi.graphics) {
        gBgi.graphics = false;
        BiosSetVideoMode(kBiosModeText80);
    }
}

void ClearDevice() {
    NotePlatformCall();
    std::memset(Page(), 0, static_cast<size_t>(gBgi.width) * gBgi.height);
}

void SetBkColor(int16_t colour) {
    NotePlatformCall();
    SetBackgroundColour(colour);
}

void SetColor(int16_t colour) {
    NotePlatformCall();
    gBgi.colour = static_cast<int16_t>(colour & gBgi.highestColour);
}

int16_t GetColor() {
    return gBgi.colour;
}

// Every pattern other than the empty and the user-defined one fills solid: the game fills solid.
void SetFillStyle(int16_t pattern, int16_t colour) {
    NotePlatformCall();
    gBgi.fillPattern = pattern;
    gBgi.fillColour = static_cast<int16_t>(colour & gBgi.highestColour);
}

void SetFillPattern(const uint8_t pattern[8], int16_t colour) {
    NotePlatformCall();
    std::memcpy(gBgi.userPattern, pattern, sizeof gBgi.userPattern);
    gBgi.fillPattern = UserFill;
    gBgi.fillColour = static_cast<int16_t>(colour & gBgi.highestColour);
}

void Bar(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    NotePlatformCall();
    const int left = std::max<int>(std::min(x1, x2), 0);
    const int right = std::min<int>(std::max(x1, x2), gBgi.width - 1);
    const int top = std::max<int>(std::min(y1, y2), 0);
    const int bottom = std::min<int>(std::max(y1, y2), gBgi.height - 1);
    if (left > right) {
        return;
    }
    for (int y = top; y <= bottom; ++y) {
        FillRow(left, right, y);
    }
}

// Bresenham's line; a thick line is three pixels wide across its main direction.
void Line(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    NotePlatformCall();
    const int dx = std::abs(x2 - x1);
    const int dy = std::abs(y2 - y1);
    const int sx = x2 >= x1 ? 1 : -1;
    const int sy = y2 >= y1 ? 1 : -1;
    const bool steep = dy > dx;
    int x = x1;
    int y = y1;
    int err = dx - dy;
    while (true) {
        PlotLinePixel(x, y, steep);
        if (x == x2 && y == y2) {
            break;
        }
        const int twice = 2 * err;
        if (twice > -dy) {
            err -= dy;
            x += sx;
        }
        if (twice < dx) {
            err += dx;
            y += sy;
        }
    }
}

// Every line style draws solid: the game draws only solid lines.
void SetLineStyle(int16_t, uint16_t, int16_t thickness) {
    NotePlatformCall();
    gBgi.thickness = thickness == ThickWidth ? ThickWidth : NormWidth;
}

void Rectangle(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    Line(x1, y1, x2, y1);
    Line(x2, y1, x2, y2);
    Line(x2, y2, x1, y2);
    Line(x1, y2, x1, y1);
}

// Only the default 8x8 font at its own size is linked in.
void SetTextStyle(int16_t, int16_t, int16_t) {
    NotePlatformCall();
}

void SetUserCharSize(int16_t, int16_t, int16_t, int16_t) {
    NotePlatformCall();
}

void SetTextJustify(int16_t horizontal, int16_t vertical) {
    NotePlatformCall();
    gBgi.justifyX = horizontal;
    gBgi.justifyY = vertical;
}

void OutTextXY(int16_t x, int16_t y, const std::string& text) {
    NotePlatformCall();
    const int width = static_cast<int>(text.size()) * kGlyphSize;
    int left = x;
    if (gBgi.justifyX == CenterText) {
        left = x - width / 2;
    } else if (gBgi.justifyX == RightText) {
        left = x - width + 1;
    }
    int top = y;
    if (gBgi.justifyY == CenterText) {
        top = y - kGlyphSize / 2;
    } else if (gBgi.justifyY == BottomText) {
        top = y - kGlyphSize + 1;
    }
    uint8_t* page = Page();
    const auto colour = static_cast<uint8_t>(gBgi.colour & gBgi.highestColour);
    for (size_t i = 0; i < text.size(); ++i) {
        PlotGlyph(page, kBgiFont8x8[static_cast<uint8_t>(text[i])],
                  left + static_cast<int>(i) * kGlyphSize, top, colour);
    }
}

uint16_t ImageSize(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    NotePlatformCall();
    const uint32_t width = static_cast<uint32_t>(std::abs(x2 - x1)) + 1;
    const uint32_t height = static_cast<uint32_t>(std::abs(y2 - y1)) + 1;
    return static_cast<uint16_t>(BlockBytes(width, height));
}

void GetImage(int16_t x1, int16_t y1, int16_t x2, int16_t y2, MemBlock& block) {
    NotePlatformCall();
    const int left = std::min(x1, x2);
    const int top = std::min(y1, y2);
    const uint32_t width = static_cast<uint32_t>(std::abs(x2 - x1)) + 1;
    const uint32_t height = static_cast<uint32_t>(std::abs(y2 - y1)) + 1;
    if (block.bytes == nullptr || BlockBytes(width, height) > block.size) {
        return;
    }
    StoreWord(block.bytes, width - 1);
    StoreWord(block.bytes + 2, height - 1);
    uint8_t* row = block.bytes + kImageHeaderBytes;
    std::vector<uint8_t> pixels((width + kGroupPixels - 1) / kGroupPixels * kGroupPixels);
    for (uint32_t r = 0; r < height; ++r, row += RowBytes(width)) {
        PackRow(row, left, top + static_cast<int>(r), width, pixels);
    }
    StoreWord(row, 0);
}

// Only the copy operation is linked in: the game puts every image with NormalPut.
void PutImage(int16_t x, int16_t y, const MemBlock& block, int16_t) {
    NotePlatformCall();
    if (block.bytes == nullptr || block.size < kImageHeaderBytes) {
        return;
    }
    const uint32_t width = LoadWord(block.bytes) + 1;
    const uint32_t height = LoadWord(block.bytes + 2) + 1;
    const uint32_t bytes = BlockBytes(width, height);
    if (bytes > block.size) {
        return;
    }
    uint8_t* page = Page();
    if (bytes <= kMaxDecodedBlockBytes) {
        const DecodedImage& image = Decoded(block.bytes, bytes, width, height);
        const uint32_t pitch = (width + 7) / 8 * kGroupPixels;
        for (uint32_t r = 0; r < height; ++r) {
            PutDecodedRow(page, image.pixels.data() + r * pitch, x, y + static_cast<int>(r), width);
        }
        return;
    }
    const uint8_t* row = block.bytes + kImageHeaderBytes;
    for (uint32_t r = 0; r < height; ++r, row += RowBytes(width)) {
        UnpackRow(page, row, x, y + static_cast<int>(r), width);
    }
}

int16_t GetMaxX() {
    return static_cast<int16_t>(gBgi.width - 1);
}

int16_t GetMaxY() {
    return static_cast<int16_t>(gBgi.height - 1);
}

void SetActivePage(int16_t page) {
    NotePlatformCall();
    if (!IsCga() && page >= 0 && page < kEgaPages) {
        gBgi.activePage = page;
    }
}

void SetVisualPage(int16_t page) {
    NotePlatformCall();
    if (!IsCga() && page >= 0 && page < kEgaPages) {
        SetVisiblePage(page);
    }
}

void ResetBgi() {
    gBgi = BgiState();
}
