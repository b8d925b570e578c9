#include "tools/artwork/icon.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "tools/artwork/bricks.h"
#include "tools/artwork/looks.h"

namespace {

constexpr int kChannels = 4;
constexpr uint8_t kOpaque = 255;
constexpr int kDacMax = 63;
constexpr int kByteMax = 255;
// The red brick with its disc, the first kind of the game.
constexpr int kIconBrick = 1;
constexpr int kShadowOffset = 1;  // the brick's shadow falls one grid pixel down and right
constexpr int kCornerRadius = 2;  // grid pixels
struct GridPoint {
    int x, y;
};

// How one icon is laid out on its grid: where the brick's face sits, where the stars are, and
// whether the sky fills the whole square (a maskable icon, which the system cuts to its own
// shape: everything that matters lies in the middle circle of 80 % of the size).
struct IconLayout {
    int grid;
    GridPoint brick;
    GridPoint stars[2];
    bool fullBleed;
};
constexpr IconLayout kDesktopIcon = {kIconGrid, {1, 2}, {{14, 2}, {2, 14}}, false};
constexpr IconLayout kMaskableIcon = {kMaskableIconGrid, {10, 10}, {{24, 8}, {7, 23}}, true};

struct Rgb {
    uint8_t r, g, b;
};

Rgb ColourOf(const std::array<uint8_t, kPaletteBytes>& dac, uint8_t index) {
    auto widen = [](uint8_t v) {
        return static_cast<uint8_t>((v * kByteMax + kDacMax / 2) / kDacMax);
    };
    return {widen(dac[index * 3]), widen(dac[index * 3 + 1]), widen(dac[index * 3 + 2])};
}

Rgb Blend(Rgb a, Rgb b, double t) {
    auto mix = [t](uint8_t x, uint8_t y) { return static_cast<uint8_t>(x + (y - x) * t + 0.5); };
    return {mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b)};
}

// The brick's face as the game shows it: colour indices, kCellWidth - 1 by kCellHeight - 1.
std::vector<uint8_t> BrickFace(const Look& look) {
    std::vector<uint8_t> cell(kCellWidth * kCellHeight);
    Surface s{cell.data(), kCellWidth, kCellHeight, 1};
    PaintBrick(s, look, 0, 0, kIconBrick);
    return cell;
}

class IconCanvas {
  public:
    IconCanvas(int size, int grid)
        : size_(size), unit_(size / grid), rgba_(static_cast<size_t>(size) * size * kChannels, 0) {}

    // The sky of the title, smooth from top to bottom, inside a rounded square whose rim
    // has the gold of the title's letters; or over the whole square, without a rim.
    void PaintSky(const Look& look, const std::array<uint8_t, kPaletteBytes>& dac, bool fullBleed) {
        const double rimWidth = fullBleed ? 0 : std::max(1, unit_ / 2);
        for (int y = 0; y < size_; ++y) {
            const double t = static_cast<double>(y) / (size_ - 1);
            const Rgb sky = RampAt(look.sky, dac, t);
            const Rgb rim = RampAt(look.gold, dac, t);
            for (int x = 0; x < size_; ++x) {
                const double inside = fullBleed ? rimWidth : InsideRoundedSquare(x, y);
                if (inside >= 0) {
                    Set(x, y, inside < rimWidth ? rim : sky);
                }
            }
        }
    }

    void FillGrid(int gx, int gy, Rgb colour) {
        for (int y = gy * unit_; y < (gy + 1) * unit_; ++y) {
            for (int x = gx * unit_; x < (gx + 1) * unit_; ++x) {
                Set(x, y, colour);
            }
        }
    }

    std::vector<uint8_t> Take() { return std::move(rgba_); }

  private:
    // A colour ramp of the palette, t from 0 to 1, blended smoothly between its entries.
    static Rgb RampAt(const std::vector<uint8_t>& ramp,
                      const std::array<uint8_t, kPaletteBytes>& dac, double t) {
        const double position = t * static_cast<double>(ramp.size() - 1);
        const auto low = static_cast<size_t>(position);
        if (low + 1 >= ramp.size()) {
            return ColourOf(dac, ramp.back());
        }
        return Blend(ColourOf(dac, ramp[low]), ColourOf(dac, ramp[low + 1]),
                     position - static_cast<double>(low));
    }

    // How far a pixel's centre lies inside the rounded square, in pixels; negative outside.
    double InsideRoundedSquare(int x, int y) const {
        const double radius = kCornerRadius * unit_;
        const double px = x + 0.5;
        const double py = y + 0.5;
        const double dx = std::max({radius - px, px - (size_ - radius), 0.0});
        const double dy = std::max({radius - py, py - (size_ - radius), 0.0});
        if (dx > 0 && dy > 0) {
            return radius - std::hypot(dx, dy);
        }
        return std::min({px, py, size_ - px, size_ - py});
    }

    void Set(int x, int y, Rgb colour) {
        uint8_t* p = &rgba_[(static_cast<size_t>(y) * size_ + x) * kChannels];
        p[0] = colour.r;
        p[1] = colour.g;
        p[2] = colour.b;
        p[3] = kOpaque;
    }

    int size_;
    int unit_;
    std::vector<uint8_t> rgba_;
};

std::vector<uint8_t> Paint(int size, const IconLayout& layout) {
    const Look& look = LookOf(Setup::Vga);
    const auto dac = VgaPalette();
    IconCanvas canvas(size, layout.grid);
    canvas.PaintSky(look, dac, layout.fullBleed);
    for (const GridPoint& star : layout.stars) {
        canvas.FillGrid(star.x, star.y, ColourOf(dac, look.star));
    }
    const int brickLeft = layout.brick.x;
    const int brickTop = layout.brick.y;
    const std::vector<uint8_t> face = BrickFace(look);
    const int faceWidth = kCellWidth - 1;
    const int faceHeight = kCellHeight - 1;
    const Rgb shadow = ColourOf(dac, look.logoShadow);
    for (int y = 0; y < faceHeight; ++y) {
        for (int x = 0; x < faceWidth; ++x) {
            canvas.FillGrid(brickLeft + x + kShadowOffset, brickTop + y + kShadowOffset, shadow);
        }
    }
    for (int y = 0; y < faceHeight; ++y) {
        for (int x = 0; x < faceWidth; ++x) {
            canvas.FillGrid(brickLeft + x, brickTop + y, ColourOf(dac, face[y * kCellWidth + x]));
        }
    }
    return canvas.Take();
}

}  // namespace

std::vector<uint8_t> PaintIcon(int size) {
    return Paint(size, kDesktopIcon);
}

std::vector<uint8_t> PaintMaskableIcon(int size) {
    return Paint(size, kMaskableIcon);
}
