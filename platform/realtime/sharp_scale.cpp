/*
 * Scales a picture in two passes, first across and then down. Taps works out for each target
 * position which source pixel it starts in and how much weight that pixel has against the next.
 * Scale widens every source row into wideRows_, then mixes neighbouring wide rows into the target.
 * The tap tables stay in the scaler between calls and are rebuilt only when a size changes.
 */
#include "platform/realtime/sharp_scale.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint32_t kWhole = 256;

// a * share + b * (256 - share), per channel, two channels at a time.
uint32_t Blend(uint32_t a, uint32_t b, uint32_t share) {
    if (share == kWhole || a == b) {
        return a;
    }
    const uint32_t rest = kWhole - share;
    // Each channel has eight free bits above it, and the weighted sum is at most 255 * 256 =
    // 0xFF00, so no channel spills into the next. The alpha and green sums are already in their
    // final place and need no shift back.
    const uint32_t redBlue = ((a & 0x00FF00FF) * share + (b & 0x00FF00FF) * rest) >> 8;
    const uint32_t alphaGreen = ((a >> 8) & 0x00FF00FF) * share + ((b >> 8) & 0x00FF00FF) * rest;
    return (redBlue & 0x00FF00FF) | (alphaGreen & 0xFF00FF00);
}

}  // namespace

// Target pixel i covers source positions [i * from / to, (i + 1) * from / to). When that span
// crosses a source boundary (at most one when scaling up), the two sides share by coverage.
void SharpScaler::Taps(int from, int to, std::vector<Tap>& taps) {
    taps.resize(static_cast<size_t>(to));
    for (int i = 0; i < to; ++i) {
        const int64_t start = static_cast<int64_t>(i) * from;  // in units of 1 / to
        const int64_t end = start + from;
        const int first = static_cast<int>(start / to);
        const int64_t boundary = static_cast<int64_t>(first + 1) * to;
        Tap tap{std::min(first, from - 1), kWhole};
        // The last source pixel has no neighbour and keeps the whole weight, which also keeps
        // Scale from reading past the edge. From 2 to 3 pixels, i = 1 has start 2, end 4 and
        // boundary 3, so its share is 1 * 256 / 2 = 128.
        if (end > boundary && first + 1 < from) {
            tap.share = static_cast<uint32_t>((boundary - start) * kWhole / (end - start));
        }
        taps[static_cast<size_t>(i)] = tap;
    }
}

void SharpScaler::Scale(const ArgbImage& from, uint32_t* to, int toPitch, int width, int height) {
    if (width <= 0 || height <= 0) {
        return;
    }
    // The remembered sizes start at 0, which no accepted target size equals, so the first call
    // builds both tables.
    if (from.width != tapsFromWidth_ || width != tapsWidth_) {
        Taps(from.width, width, columns_);
        tapsFromWidth_ = from.width;
        tapsWidth_ = width;
    }
    if (from.height != tapsFromHeight_ || height != tapsHeight_) {
        Taps(from.height, height, rows_);
        tapsFromHeight_ = from.height;
        tapsHeight_ = height;
    }
    wideRows_.resize(static_cast<size_t>(width) * from.height);
    for (int y = 0; y < from.height; ++y) {
        const uint32_t* in = from.pixels + static_cast<size_t>(y) * from.pitch;
        uint32_t* out = wideRows_.data() + static_cast<size_t>(y) * width;
        for (int x = 0; x < width; ++x) {
            const Tap& tap = columns_[static_cast<size_t>(x)];
            const uint32_t a = in[tap.first];
            out[x] = tap.share == kWhole ? a : Blend(a, in[tap.first + 1], tap.share);
        }
    }
    for (int y = 0; y < height; ++y) {
        const Tap& tap = rows_[static_cast<size_t>(y)];
        const uint32_t* a = wideRows_.data() + static_cast<size_t>(tap.first) * width;
        uint32_t* out = to + static_cast<size_t>(y) * toPitch;
        if (tap.share == kWhole) {
            std::memcpy(out, a, static_cast<size_t>(width) * sizeof(uint32_t));
            continue;
        }
        // wideRows_ has no gap between rows, so the next source row starts width pixels on,
        // whatever the pitch of either picture.
        const uint32_t* b = a + width;
        for (int x = 0; x < width; ++x) {
            out[x] = Blend(a[x], b[x], tap.share);
        }
    }
}
