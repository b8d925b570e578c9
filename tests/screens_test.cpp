// Every screen in each set-up, from one whole-program run through all of them (the tour of
// tests/golden/tour.keys): every text read off the screenshots at its place, and every
// screenshot compared pixel for pixel with its golden picture in tests/golden/.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/run/screenshot.h"
#include "support/screen_reader.h"
#include "support/test_names.h"
#include "support/test_support.h"
#include "support/tour.h"

namespace {

enum class Style {
    Label,    // the game's own text drawing; `ink` is the CGA colour
    Plain,    // the graphics library's text as it is, in `ink`
    Picture,  // painted into the title picture, in `ink`, often on a ground of the same colour
};

struct ScreenText {
    const char* shot;
    // The display letters the line holds for; "e": in EGA too, at x doubled (the screen twice
    // as wide, the text at the same place of it).
    const char* setups;
    int x, y;
    const char* text;
    Style style;
    int ink;
};

constexpr Style L = Style::Label;
constexpr Style P = Style::Plain;
constexpr Style A = Style::Picture;
constexpr int kNoInk = -1;  // a label outside CGA: its colours are the set-up's own

// clang-format off
const ScreenText kScreenTexts[] = {
    // The title picture: the subtitle, the key caps and what they do.
    {"title", "V", 68, 79, "THE BRICK DROPPING GAME", A, 109},
    {"title", "V", 60, 151, "F1", A, 107}, {"title", "V", 176, 151, "F2", A, 107},
    {"title", "V", 60, 169, "F3", A, 107}, {"title", "V", 176, 169, "F4", A, 107},
    {"title", "V", 88, 151, "HELP", A, 52}, {"title", "V", 204, 151, "PLAY", A, 52},
    {"title", "V", 88, 169, "OPTIONS", A, 52}, {"title", "V", 204, 169, "QUIT", A, 52},
    {"title", "C", 68, 79, "THE BRICK DROPPING GAME", A, 2},
    {"title", "C", 60, 151, "F1", A, 0}, {"title", "C", 176, 151, "F2", A, 0},
    {"title", "C", 60, 169, "F3", A, 0}, {"title", "C", 176, 169, "F4", A, 0},
    {"title", "C", 88, 151, "HELP", A, 3}, {"title", "C", 204, 151, "PLAY", A, 3},
    {"title", "C", 88, 169, "OPTIONS", A, 3}, {"title", "C", 204, 169, "QUIT", A, 3},
    {"title", "E", 136, 79, "THE BRICK DROPPING GAME", A, 11},
    {"title", "E", 120, 151, "F1", A, 0}, {"title", "E", 352, 151, "F2", A, 0},
    {"title", "E", 120, 169, "F3", A, 0}, {"title", "E", 352, 169, "F4", A, 0},
    {"title", "E", 176, 151, "HELP", A, 14}, {"title", "E", 408, 151, "PLAY", A, 14},
    {"title", "E", 176, 169, "OPTIONS", A, 14}, {"title", "E", 408, 169, "QUIT", A, 14},
    {"title-again", "V", 88, 169, "OPTIONS", A, 52},
    {"title-again", "C", 88, 169, "OPTIONS", A, 3},
    {"title-again", "E", 176, 169, "OPTIONS", A, 14},

    // The help page, every line.
    {"help", "VCE", 4, 6, "Das", L, 2},
    {"help", "VCe", 160, 6, "sind die PALVEK-", L, 2},
    {"help", "VCE", 4, 18, "Spielsteine (BRICKS), die mit der", L, 2},
    {"help", "VCE", 4, 30, "SPACE-Taste so abzuwerfen sind, da\xE1", L, 2},
    {"help", "VCE", 4, 42, "ein m\x94glichst hoher BONUS erzielt wird.", L, 2},
    {"help", "VCE", 4, 54, "Neben-, \x81" "bereinander und diagonal", L, 2},
    {"help", "VCE", 4, 66, "liegende gleiche Steine bringen Bonus-", L, 2},
    {"help", "VCE", 4, 78, "punkte.", L, 2},
    {"help", "VC", 20, 90, "l\x94scht senkrechte Reihen. Es kann", L, 2},
    {"help", "E", 32, 90, "l\x94scht senkrechte Reihen. Es kann", L, kNoInk},
    {"help", "VCE", 4, 102, "mit ENTER im STACK aufgehoben und", L, 2},
    {"help", "VCE", 4, 114, "sp\x84ter mit ENTER zur\x81" "ckgeholt werden.", L, 2},
    {"help", "VC", 20, 126, "tritt dann und wann als St\x94renfried", L, 2},
    {"help", "E", 32, 126, "tritt dann und wann als St\x94renfried", L, kNoInk},
    {"help", "VCE", 4, 138, "in Erscheinung!", L, 2},
    {"help", "VCE", 4, 150, "Eine volle Reihe aus lauter gleichen", L, 2},
    {"help", "VCE", 4, 162, "Steinen bringt eine Menge Bonus-Punkte.", L, 2},
    {"help", "VC", 68, 182, "Bitte eine Taste dr\x81" "cken.", L, 2},
    {"help", "E", 132, 182, "Bitte eine Taste dr\x81" "cken.", L, kNoInk},

    // The options screen; the palette line only in CGA.
    {"options", "VCe", 100, 6, "PALVEK OPTIONS", L, 2},
    {"options", "VCe", 50, 50, "- SLOW   GAME SPEED   FAST  +", L, 2},
    {"options", "VCe", 90, 80, "F1   TEST SPEED", L, 2},
    {"options", "C", 90, 100, "F2   CHANGE COLORS", L, 2},
    {"options", "Ve", 90, 100, "                  ", L, kNoInk},
    {"options", "VCe", 90, 120, "F3   SAVE OPTIONS", L, 2},
    {"options", "VCe", 90, 150, "ESC  RETURN", L, 2},

    // The boxes over the playfield: the name entry, the question and the pause.
    {"name", "V", 105, 58, "PLEASE ENTER", L, kNoInk},
    {"name", "V", 105, 68, "YOUR NAME:", L, kNoInk},
    {"name", "V", 105, 82, "Anna", L, kNoInk},
    {"name", "Ce", 105, 83, "PLEASE ENTER", L, 0},
    {"name", "Ce", 105, 93, "YOUR NAME:", L, 0},
    {"name", "Ce", 105, 107, "Anna", L, 0},
    {"question", "V", 125, 60, "GAME OVER", L, kNoInk},
    {"question", "V", 115, 85, "EXIT (Y/N)?", L, kNoInk},
    {"question", "Ce", 125, 85, "GAME OVER", L, 0},
    {"question", "Ce", 115, 110, "EXIT (Y/N)?", L, 0},
    {"pause", "V", 115, 70, "GAME PAUSED", L, kNoInk},
    {"pause", "Ce", 115, 95, "GAME PAUSED", L, 0},

    // The top ten after "Anna" entered at rank 8 with the score 0.
    {"topten", "VCe", 150, 10, "PALVEK TOP 10", L, 3},
    {"topten", "VCe", 115, 27, "Stefan", L, 3},
    {"topten", "VC", 265, 27, "1234567", L, 3},
    {"topten", "VCe", 115, 39, "J\x81rgen M\x81ller", L, 3},
    {"topten", "VC", 265, 39, "250000", L, 3},
    {"topten", "VCe", 115, 51, "Wei\xE1", L, 3},
    {"topten", "VC", 265, 51, " 99999", L, 3},
    {"topten", "VCe", 115, 63, "Max", L, 3},
    {"topten", "VC", 265, 63, "  4711", L, 3},
    {"topten", "VCe", 115, 75, "Eva", L, 3},
    {"topten", "VC", 265, 75, "   815", L, 3},
    {"topten", "VCe", 115, 87, "Tom", L, 3},
    {"topten", "VC", 265, 87, "    42", L, 3},
    {"topten", "VCe", 115, 99, "F\x81nfzehn Zeiche", L, 3},
    {"topten", "VC", 265, 99, "     7", L, 3},
    {"topten", "VCe", 115, 111, "Anna", L, 3},
    {"topten", "VC", 265, 111, "     0", L, 3},
    {"topten", "VCe", 115, 123, "               ", L, 3},
    {"topten", "VC", 265, 123, "     0", L, 3},
    {"topten", "VCe", 115, 135, "               ", L, 3},
    {"topten", "VC", 265, 135, "     0", L, 3},
    {"topten", "VCe", 150, 170, "PRESS ANY KEY", L, 3},
    // In EGA the scores stand at 54 x 2 pixels from the right edge, 639, not at x doubled.
    {"topten", "E", 531, 27, "1234567", L, kNoInk},
    {"topten", "E", 531, 39, "250000", L, kNoInk},
    {"topten", "E", 531, 51, " 99999", L, kNoInk},
    {"topten", "E", 531, 63, "  4711", L, kNoInk},
    {"topten", "E", 531, 75, "   815", L, kNoInk},
    {"topten", "E", 531, 87, "    42", L, kNoInk},
    {"topten", "E", 531, 99, "     7", L, kNoInk},
    {"topten", "E", 531, 111, "     0", L, kNoInk},
    {"topten", "E", 531, 123, "     0", L, kNoInk},
    {"topten", "E", 531, 135, "     0", L, kNoInk},

    // The playfield: the panel's labels, the name and the credit line.
    {"game", "VCE", 2, 3, "STACK", L, 2},
    {"game", "VCE", 2, 123, "BRICKS", L, 2},
    {"game", "VCE", 2, 147, "BONUS", L, 2},
    {"game", "VCE", 2, 175, "SCORE", L, 2},
    {"game", "VC", 110, 187, "PALVEK   BY TEAM PALVEK", L, 2},
    {"game", "E", 220, 187, "PALVEK", L, kNoInk},
    {"game", "E", 452, 187, "PALVEK   BY TEAM PALVEK", P, 14},
};
// clang-format on

TextLook LookOf(const ScreenText& line, char setup) {
    switch (line.style) {
        case Style::Label:
            return LabelLook(setup, static_cast<uint8_t>(line.ink));
        case Style::Plain:
            return PlainLook(static_cast<uint8_t>(line.ink));
        default:
            return PictureLook(static_cast<uint8_t>(line.ink), setup == 'E' ? 2 : 1);
    }
}

// The speed bar at the default speed 150: filled from its left end to 332 - 150 = 182, the
// rest empty, rows 60 to 64 (x doubled in EGA); in 256 colours inside a surround of colour
// 140 from (43, 58) to (284, 66). Around it the options screen's ground.
struct BarSpan {
    char setup;
    int x1, x2, y1, y2;
    uint8_t colour;
};

const BarSpan kSpeedBar[] = {
    {'V', 45, 182, 60, 64, 108}, {'V', 183, 282, 60, 64, 43},  {'V', 43, 284, 58, 59, 140},
    {'V', 43, 284, 65, 66, 140}, {'V', 43, 44, 58, 66, 140},   {'V', 283, 284, 58, 66, 140},
    {'V', 42, 42, 58, 66, 143},  {'V', 285, 285, 58, 66, 143}, {'V', 43, 284, 57, 57, 143},
    {'C', 45, 182, 60, 64, 1},   {'C', 183, 282, 60, 64, 0},   {'C', 44, 44, 59, 65, 0},
    {'C', 45, 182, 59, 59, 0},   {'C', 45, 182, 65, 65, 0},    {'E', 90, 364, 60, 64, 2},
    {'E', 365, 564, 60, 64, 4},  {'E', 89, 89, 59, 65, 0},     {'E', 565, 565, 59, 65, 0},
    {'E', 90, 564, 59, 59, 0},   {'E', 90, 564, 65, 65, 0},
};

using Shots = std::map<std::string, Png>;

Shots ReadShots(const std::string& directory, const std::string& prefix) {
    Shots shots;
    for (const auto& name : TourShots()) {
        shots[name] = ReadPng(directory + "/" + prefix + name + ".png");
    }
    return shots;
}

// The line's x in the set-up, or nothing when the line does not hold for it.
std::optional<int> XIn(const ScreenText& line, char setup) {
    const std::string setups = line.setups;
    if (setups.find(setup) != std::string::npos) {
        return line.x;
    }
    if (setup == 'E' && setups.find('e') != std::string::npos) {
        return 2 * line.x;
    }
    return std::nullopt;
}

void ExpectEveryText(Shots& shots, char setup) {
    for (const ScreenText& line : kScreenTexts) {
        const std::optional<int> x = XIn(line, setup);
        if (!x) {
            continue;
        }
        ASSERT_TRUE(shots.count(line.shot)) << line.shot;
        EXPECT_TRUE(TextAt(shots[line.shot], LookOf(line, setup), *x, line.y, line.text,
                           line.style != Style::Picture))
            << "on the " << line.shot << " screen";
    }
}

void ExpectSpeedBar(const Png& options, char setup) {
    ASSERT_GT(options.width, 0);
    for (const BarSpan& span : kSpeedBar) {
        if (span.setup != setup) {
            continue;
        }
        int wrong = 0;
        for (int y = span.y1; y <= span.y2; ++y) {
            for (int x = span.x1; x <= span.x2; ++x) {
                if (options.at(x, y) != span.colour && ++wrong == 1) {
                    ADD_FAILURE() << "speed bar: (" << x << ", " << y << ") is "
                                  << int{options.at(x, y)} << ", not " << int{span.colour};
                }
            }
        }
        EXPECT_EQ(wrong, 0) << "speed bar span " << span.x1 << ".." << span.x2 << " x " << span.y1
                            << ".." << span.y2;
    }
}

std::string GoldenPrefix(char setup) {
    return std::string(1, setup) + "-";
}

class Screens : public testing::TestWithParam<char> {
  protected:
    Shots RunTheTour() {
        const RunResult run = RunTour(dir, GetParam());
        EXPECT_EQ(run.exitCode, 0) << run.err;
        return ReadShots(dir.path(), "");
    }
    ScratchDir dir;
};

TEST_P(Screens, EveryTextStandsAtItsPlace) {
    Shots shots = RunTheTour();
    ExpectEveryText(shots, GetParam());
    ExpectSpeedBar(shots["options"], GetParam());
}

// The golden pictures themselves must read as the table says, so that remaking them cannot
// take in a fault.
TEST_P(Screens, GoldenPicturesShowEveryTextAtItsPlace) {
    Shots goldens = ReadShots(PALVEK_GOLDEN_DIR, GoldenPrefix(GetParam()));
    ExpectEveryText(goldens, GetParam());
    ExpectSpeedBar(goldens["options"], GetParam());
}

// The bounding box of the differences that lie within kReach pixels of one another, grown
// from the first difference in reading order.
struct Region {
    int x1, y1, x2, y2;
};

Region FirstDifferingRegion(const std::vector<bool>& differs, int width, int height, int x, int y) {
    constexpr int kReach = 4;
    Region r = {x, y, x, y};
    for (bool grown = true; grown;) {
        grown = false;
        for (int py = std::max(0, r.y1 - kReach); py <= std::min(height - 1, r.y2 + kReach); ++py) {
            for (int px = std::max(0, r.x1 - kReach); px <= std::min(width - 1, r.x2 + kReach);
                 ++px) {
                if (differs[py * width + px] &&
                    (px < r.x1 || px > r.x2 || py < r.y1 || py > r.y2)) {
                    r = {std::min(r.x1, px), std::min(r.y1, py), std::max(r.x2, px),
                         std::max(r.y2, py)};
                    grown = true;
                }
            }
        }
    }
    return r;
}

// The part of the screen a pixel lies in, for the screens over the playfield: the box at
// (85, 50) in 256 colours and (85, 75) otherwise, 150 wide (x doubled in EGA), 50 high; the
// side panel up to x 108; the strip from y 182; the well.
std::string PartOfScreen(const std::string& shot, char setup, int x, int y) {
    const std::set<std::string> boxes = {"name", "question", "pause"};
    const std::set<std::string> playfield = {"name", "question", "pause", "game", "topten"};
    const int s = setup == 'E' ? 2 : 1;
    const int boxX = 85 * s;
    const int boxY = setup == 'V' ? 50 : 75;
    if (boxes.count(shot) && x >= boxX && x <= boxX + 150 * s && y >= boxY && y <= boxY + 50) {
        return "in the box";
    }
    if (!playfield.count(shot)) {
        return "";
    }
    if (x <= 108 * s) {
        return "in the side panel";
    }
    return y >= 182 ? "in the strip under the well" : "in the well";
}

// Writes the screen as it came out and a picture of the differences (red where the pixels
// differ, the golden picture darkened elsewhere) beside the build, and says where they are.
std::string DescribeDifference(const Png& actual, const Png& golden, const std::string& shot,
                               char setup) {
    const std::string name = GoldenPrefix(setup) + shot;
    std::vector<bool> differs(golden.pixels.size());
    int count = 0;
    int first = -1;
    for (size_t i = 0; i < golden.pixels.size(); ++i) {
        differs[i] = golden.pixels[i] != actual.pixels[i];
        if (differs[i]) {
            count += 1;
            first = first < 0 ? static_cast<int>(i) : first;
        }
    }
    std::string where = "the palettes differ";
    if (first >= 0) {
        const Region r = FirstDifferingRegion(differs, golden.width, golden.height,
                                              first % golden.width, first / golden.width);
        where = std::to_string(count) + " pixels differ; the first region is (" +
                std::to_string(r.x1) + ", " + std::to_string(r.y1) + ")-(" + std::to_string(r.x2) +
                ", " + std::to_string(r.y2) + ") " + PartOfScreen(shot, setup, r.x1, r.y1);
    }
    const std::string out = PALVEK_GOLDEN_FAILURES;
    std::filesystem::create_directories(out);
    ScreenView view;
    view.width = actual.width;
    view.height = actual.height;
    view.paletteSize = static_cast<int>(actual.palette.size());
    std::copy(actual.palette.begin(), actual.palette.end(), view.rgb.begin());
    view.pixels = actual.pixels.data();
    WriteScreenshot(out + "/" + name + ".actual.png", view);
    constexpr uint8_t kSame = 0;
    constexpr uint8_t kDiffers = 1;
    std::vector<uint8_t> picture(differs.size());
    for (size_t i = 0; i < differs.size(); ++i) {
        picture[i] = differs[i] ? kDiffers : kSame;
    }
    ScreenView diff = view;
    diff.paletteSize = 2;
    diff.rgb[kSame] = 0x202020;
    diff.rgb[kDiffers] = 0xFF2020;
    diff.pixels = picture.data();
    WriteScreenshot(out + "/" + name + ".diff.png", diff);
    return where + "; the screen as it is and the differences are in " + out + "/" + name +
           ".actual.png and .diff.png (tools/remake_goldens.sh takes a change that is meant)";
}

TEST_P(Screens, EveryScreenIsItsGoldenPicturePixelForPixel) {
    const Shots shots = RunTheTour();
    const bool remake = std::getenv("PALVEK_REMAKE_GOLDENS") != nullptr;
    for (const auto& name : TourShots()) {
        const std::string golden =
            std::string(PALVEK_GOLDEN_DIR) + "/" + GoldenPrefix(GetParam()) + name + ".png";
        if (remake) {
            std::filesystem::copy_file(dir.File(name + ".png"), golden,
                                       std::filesystem::copy_options::overwrite_existing);
            continue;
        }
        const Png& actual = shots.at(name);
        const Png expected = ReadPng(golden);
        ASSERT_GT(expected.width, 0) << golden << " is missing; tools/remake_goldens.sh makes it";
        ASSERT_GT(actual.width, 0) << name << " was not taken";
        ASSERT_EQ(actual.width, expected.width) << name;
        ASSERT_EQ(actual.height, expected.height) << name;
        if (actual.pixels != expected.pixels || actual.palette != expected.palette) {
            ADD_FAILURE() << "the " << name << " screen is not its golden picture: "
                          << DescribeDifference(actual, expected, name, GetParam());
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Setups, Screens, testing::Values('V', 'C', 'E'),
                         [](const auto& info) { return DisplayNameOfLetter(info.param); });

}  // namespace
