/*
 * Enlarges a screen by repeating its pixels, leaving colour numbers and palette as they are.
 * SourceOf works out once per axis which source column or row each target position reads, and
 * SharedPicture fills the frame row by row through those two tables.
 */
#include "platform/realtime/shared_picture.h"

#include <cstddef>
#include <vector>

namespace {

// 4:3 and 16:10 at the shared width.
constexpr int kMonitorHeight = kSharedPictureWidth * 3 / 4;
constexpr int kSquarePixelHeight = kSharedPictureWidth * 5 / 8;

// For each target column or row, the screen's column or row whose pixel it repeats.
std::vector<int> SourceOf(int from, int to) {
    std::vector<int> source(to);
    for (int i = 0; i < to; ++i) {
        // Dividing last and rounding down keeps the result below from: for 200 rows to 960, row 4
        // gives 800 / 960 = 0 and row 5 gives 1000 / 960 = 1.
        source[i] = static_cast<int>(static_cast<int64_t>(i) * from / to);
    }
    return source;
}

}  // namespace

ScreenFrame SharedPicture(const ScreenView& view, bool aspectCorrection) {
    ScreenFrame frame;
    frame.mode = view.mode;
    frame.paletteSize = view.paletteSize;
    frame.rgb = view.rgb;
    if (view.pixels == nullptr) {
        return frame;
    }
    frame.width = kSharedPictureWidth;
    frame.height = aspectCorrection ? kMonitorHeight : kSquarePixelHeight;
    const std::vector<int> columns = SourceOf(view.width, frame.width);
    const std::vector<int> rows = SourceOf(view.height, frame.height);
    frame.pixels.resize(static_cast<size_t>(frame.width) * frame.height);
    uint8_t* out = frame.pixels.data();
    for (int y = 0; y < frame.height; ++y) {
        const uint8_t* row = view.pixels + static_cast<size_t>(rows[y]) * view.width;
        for (int x = 0; x < frame.width; ++x) {
            *out++ = row[columns[x]];
        }
    }
    return frame;
}
