// Scaling the picture up for the window: each target pixel the average of the source area it
// covers, so blocks stay solid and only where two blocks meet is a pixel a blend.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/realtime/sharp_scale.h"

namespace {

constexpr uint32_t kBlack = 0xFF000000;
constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr uint32_t kRed = 0xFFFF0000;
constexpr uint32_t kBlue = 0xFF0000FF;
constexpr uint32_t kUntouched = 0x12345678;

struct ScaleCase {
    const char* name;
    std::vector<uint32_t> source;
    int sourceWidth, sourceHeight;
    int width, height, pitch;
    std::vector<uint32_t> expected;  // pitch * height pixels
};

class SharpScale : public testing::TestWithParam<ScaleCase> {};

TEST_P(SharpScale, GivesEachPixelTheAreaItCovers) {
    const ScaleCase& c = GetParam();
    std::vector<uint32_t> target(static_cast<size_t>(c.pitch) * c.height, kUntouched);
    SharpScaler scaler;
    scaler.Scale({c.source.data(), c.sourceWidth, c.sourceHeight, c.sourceWidth}, target.data(),
                 c.pitch, c.width, c.height);
    EXPECT_EQ(target, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SharpScale,
    testing::Values(ScaleCase{"WholeFactorsRepeatPixels",
                              {kRed, kBlue},
                              2,
                              1,
                              4,
                              2,
                              4,
                              {kRed, kRed, kBlue, kBlue, kRed, kRed, kBlue, kBlue}},
                    // Two rows into three: the middle row covers half of each (halves round down).
                    ScaleCase{"ARowWhereTwoMeetIsTheirAverage",
                              {kBlack, kWhite},
                              1,
                              2,
                              1,
                              3,
                              1,
                              {kBlack, 0xFF7F7F7F, kWhite}},
                    ScaleCase{"AColumnWhereTwoMeetIsTheirAverage",
                              {kRed, kBlue},
                              2,
                              1,
                              3,
                              1,
                              3,
                              {kRed, 0xFF7F007F, kBlue}},
                    ScaleCase{"PixelsBeyondTheWidthAreLeftAlone",
                              {kRed},
                              1,
                              1,
                              2,
                              2,
                              3,
                              {kRed, kRed, kUntouched, kRed, kRed, kUntouched}}),
    [](const testing::TestParamInfo<ScaleCase>& info) { return info.param.name; });

// 200 rows shown 480 tall, as the 4:3 picture at twice its width: each source row covers 2.4
// target rows. A boundary falls inside a target row except after every fifth source row.
TEST(SharpScaleAspect, OnlyRowsWhereTwoSourceRowsMeetAreBlended) {
    std::vector<uint32_t> source(200);
    for (size_t i = 0; i < source.size(); ++i) {
        source[i] = i % 2 == 0 ? kBlack : kWhite;
    }
    std::vector<uint32_t> target(480);
    SharpScaler scaler;
    scaler.Scale({source.data(), 1, 200, 1}, target.data(), 1, 1, 480);
    int blended = 0;
    for (int y = 0; y < 480; ++y) {
        if (target[y] != kBlack && target[y] != kWhite) {
            ++blended;
        } else {
            EXPECT_EQ(target[y], source[y * 200 / 480]) << "row " << y;
        }
    }
    EXPECT_EQ(blended, 199 - 39);
}

}  // namespace
