// Blowing a small picture up to any size while keeping its pixels sharp: every target pixel
// is the average of the source area it covers, so a source pixel shows as a solid block and
// only the one row or column where two blocks meet is a blend of both. Rows and columns keep
// even sizes at any factor, 4:3 aspect correction included.
#pragma once
#include <cstdint>
#include <vector>

struct ArgbImage {
    const uint32_t* pixels;
    int width;
    int height;
    int pitch;  // pixels from one row to the next
};

class SharpScaler {
  public:
    // Scales from into a width x height area of to (opaque 0xAARRGGBB pixels).
    void Scale(const ArgbImage& from, uint32_t* to, int toPitch, int width, int height);

  private:
    struct Tap {
        int first;       // source index
        uint32_t share;  // of 256, the weight of first; the rest goes to first + 1
    };
    static void Taps(int from, int to, std::vector<Tap>& taps);

    std::vector<Tap> columns_;
    std::vector<Tap> rows_;
    std::vector<uint32_t> wideRows_;  // each source row at the target width
    int tapsFromWidth_ = 0, tapsFromHeight_ = 0, tapsWidth_ = 0, tapsHeight_ = 0;
};
