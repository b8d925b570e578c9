// F12's picture: the screen in the window's shape, 1280 pixels wide, each pixel repeated whole.
#include "platform/realtime/shared_picture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <vector>

namespace {

struct SharedCase {
    const char* name;
    int width;  // of the screen; 200 rows high
    bool aspectCorrection;
    int height;                   // of the picture, 1280 wide
    int columnRepeat;             // each screen column this many times
    std::vector<int> rowRepeats;  // each screen row one of these many times
};

class SharedPictureTest : public testing::TestWithParam<SharedCase> {};

// A screen whose every pixel differs from its neighbours to the right and below.
std::vector<uint8_t> Pattern(int width, int height) {
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            pixels[static_cast<size_t>(y) * width + x] = static_cast<uint8_t>(x + 3 * y);
        }
    }
    return pixels;
}

// How many times in a row each value of the sequence comes, in order.
template <typename Same>
std::vector<int> Runs(int count, Same same) {
    std::vector<int> runs = {1};
    for (int i = 1; i < count; ++i) {
        if (same(i - 1, i)) {
            ++runs.back();
        } else {
            runs.push_back(1);
        }
    }
    return runs;
}

TEST_P(SharedPictureTest, RepeatsEveryPixelOfTheScreenWhole) {
    const SharedCase& c = GetParam();
    constexpr int kRows = 200;
    const std::vector<uint8_t> screen = Pattern(c.width, kRows);
    ScreenView view;
    view.mode = VideoMode::Vga256;
    view.width = c.width;
    view.height = kRows;
    view.pixels = screen.data();
    view.paletteSize = 16;
    view.rgb[15] = 0xFFFF55;
    const ScreenFrame picture = SharedPicture(view, c.aspectCorrection);
    ASSERT_EQ(picture.width, 1280);
    ASSERT_EQ(picture.height, c.height);
    EXPECT_EQ(picture.paletteSize, 16);
    EXPECT_EQ(picture.rgb, view.rgb);
    auto at = [&](int x, int y) { return picture.pixels[static_cast<size_t>(y) * 1280 + x]; };

    const std::vector<int> columns = Runs(1280, [&](int a, int b) { return at(a, 0) == at(b, 0); });
    EXPECT_EQ(columns, std::vector<int>(c.width, c.columnRepeat));
    const std::vector<int> rows =
        Runs(c.height, [&](int a, int b) { return at(0, a) == at(0, b); });
    ASSERT_EQ(rows.size(), static_cast<size_t>(kRows));
    int y = 0;
    for (int row = 0; row < kRows; ++row) {
        EXPECT_NE(std::find(c.rowRepeats.begin(), c.rowRepeats.end(), rows[row]),
                  c.rowRepeats.end())
            << "screen row " << row << " is " << rows[row] << " rows high";
        for (const int end = y + rows[row]; y < end; ++y) {
            for (int x = 0; x < 1280; ++x) {
                ASSERT_EQ(at(x, y), screen[static_cast<size_t>(row) * c.width + x / c.columnRepeat])
                    << "at " << x << ", " << y;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Screens, SharedPictureTest,
    testing::Values(SharedCase{"narrow_4_by_3", 320, true, 960, 4, {4, 5}},
                    SharedCase{"ega_4_by_3", 640, true, 960, 2, {4, 5}},
                    SharedCase{"narrow_square_pixels", 320, false, 800, 4, {4}},
                    SharedCase{"ega_square_pixels", 640, false, 800, 2, {4}}),
    [](const testing::TestParamInfo<SharedCase>& info) { return info.param.name; });

TEST(SharedPicture, OfATextScreenHasNoPixels) {
    EXPECT_TRUE(SharedPicture(ScreenView{}, true).pixels.empty());
}

}  // namespace
