// Choosing the display: the first letter of the first parameter, or detection without one.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "display/display_profile.h"
#include "files/images.h"
#include "files/settings.h"
#include "game/flow.h"
#include "platform/machine/bgi.h"
#include "platform/machine/program.h"
#include "platform/machine/video.h"
#include "platform/run/options.h"
#include "support/test_support.h"

namespace {

class SelectDisplayTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The platform, the display and the palette index are global, so each test has to start
        // from known values.
        ResetPlatform();
        cgaPaletteIndex = 0;
    }
    void TearDown() override {
        // Puts default options back, so that the parameters of the last Select do not reach a
        // later test.
        SetCurrentOptions(PlatformOptions());
        ResetPlatform();
    }

    // Runs SelectDisplay with the game parameters and the detected adapter; the exit code when
    // it ended the program, -1 when it returned.
    static int Select(const std::vector<std::string>& parameters, int16_t detected = kVgaDriver) {
        // Built afresh for each call, so no parameter carries over from an earlier one. The
        // platform is not reset here; callers that select repeatedly do that between calls.
        PlatformOptions options;
        options.headless = true;
        options.detect = detected;
        options.gameParameters = parameters;
        SetCurrentOptions(options);
        try {
            SelectDisplay(cgaPaletteIndex);
        } catch (const ProgramHalt& halt) {
            return halt.code;
        }
        return -1;
    }
};

struct LetterCase {
    std::string parameter;
    DisplayKind kind;
    VideoMode mode;
};

// The rows eV and Vc show that a second character is ignored, and the extra parameter E that a
// second parameter is.
TEST_F(SelectDisplayTest, OnlyTheFirstCharacterOfTheFirstParameterCounts) {
    const std::vector<LetterCase> cases = {
        {"C", kCga, VideoMode::Cga},        {"c", kCga, VideoMode::Cga},
        {"cga", kCga, VideoMode::Cga},      {"CGA", kCga, VideoMode::Cga},
        {"Cyan", kCga, VideoMode::Cga},     {"E", kEga, VideoMode::Ega},
        {"e", kEga, VideoMode::Ega},        {"EGA", kEga, VideoMode::Ega},
        {"eV", kEga, VideoMode::Ega},       {"V", kVga256, VideoMode::Vga256},
        {"v", kVga256, VideoMode::Vga256},  {"vga", kVga256, VideoMode::Vga256},
        {"Vc", kVga256, VideoMode::Vga256},
    };
    for (const auto& c : cases) {
        ResetPlatform();
        // Wipes the kind left by the previous row. Neighbouring rows expect the same kind, so a
        // call that set nothing would otherwise pass.
        displayKind = -7;
        // Detection would fail: with a parameter it is never asked.
        EXPECT_EQ(Select({c.parameter, "E"}, kGrNotDetected), -1) << c.parameter;
        EXPECT_EQ(displayKind, c.kind) << c.parameter;
        // The letter keeps the case it was typed in: cga gives a small c, CGA a capital.
        EXPECT_EQ(displayLetter, c.parameter[0]) << c.parameter;
        EXPECT_EQ(CurrentVideoMode(), c.mode) << c.parameter;
    }
}

struct DetectCase {
    int16_t code;
    DisplayKind kind;
    char letter;
};

TEST_F(SelectDisplayTest, DetectionChoosesTheDisplayWithoutAParameter) {
    const DetectCase cases[] = {
        {kVgaDriver, kVga256, 'V'}, {kCgaDriver, kCga, 'C'}, {kEgaDriver, kEga, 'E'}};
    for (const auto& c : cases) {
        ResetPlatform();
        EXPECT_EQ(Select({}, c.code), -1) << c.code;
        EXPECT_EQ(displayKind, c.kind) << c.code;
        // Detection has no typed letter to keep, so it sets a capital one.
        EXPECT_EQ(displayLetter, c.letter) << c.code;
    }
}

struct ProfileCase {
    std::string letter;
    DisplayProfile expected;
};

TEST_F(SelectDisplayTest, ProfilesHoldTheSizesAndPositionsOfEachSetUp) {
    const ProfileCase cases[] = {
        {"V", {1, 0, 0, 0, 160, 173, 592, 400, 7705, 64768, 85, 50}},
        {"C", {1, 2, 1, 3, 54, 58, 174, 126, 1944, 16006, 85, 75}},
        {"E", {2, 14, 7, 1, 198, 214, 630, 438, 7758, 64006, 170, 75}},
    };
    for (const auto& c : cases) {
        ResetPlatform();
        // Cleared so that a field SelectDisplay leaves alone cannot pass with the value of the
        // previous row.
        profile = DisplayProfile();
        ASSERT_EQ(Select({c.letter}), -1);
        const DisplayProfile& p = profile;
        const DisplayProfile& e = c.expected;
        EXPECT_EQ(p.scale, e.scale) << c.letter;
        // The three colours are not compared for V, so the zeros in its row say nothing about
        // them.
        if (c.letter != "V") {
            EXPECT_EQ(p.textColor, e.textColor) << c.letter;
            EXPECT_EQ(p.lineColor, e.lineColor) << c.letter;
            EXPECT_EQ(p.numberColor, e.numberColor) << c.letter;
        }
        EXPECT_EQ(p.brickImageSize, e.brickImageSize) << c.letter;
        EXPECT_EQ(p.fallFrameSize, e.fallFrameSize) << c.letter;
        EXPECT_EQ(p.wideBackdropSize, e.wideBackdropSize) << c.letter;
        EXPECT_EQ(p.narrowBackdropSize, e.narrowBackdropSize) << c.letter;
        EXPECT_EQ(p.popupImageSize, e.popupImageSize) << c.letter;
        EXPECT_EQ(p.screenImageSize, e.screenImageSize) << c.letter;
        // The horizontal position follows the scale, 85 at scale 1 and 170 at scale 2, while the
        // vertical one is 75 on both C and E.
        EXPECT_EQ(p.popupX, e.popupX) << c.letter;
        EXPECT_EQ(p.popupY, e.popupY) << c.letter;
    }
}

TEST_F(SelectDisplayTest, CgaStartsInTheModeOfTheSavedPalette) {
    for (int index = 0; index < 4; ++index) {
        ResetPlatform();
        cgaPaletteIndex = static_cast<uint8_t>(index);
        ASSERT_EQ(Select({"C"}), -1);
        // The palette index 0 to 3 is itself the graphics mode number, as the four BGI modes of
        // CGA at low resolution differ only in their palette.
        EXPECT_EQ(graphMode, index);
    }
}

TEST_F(SelectDisplayTest, StartUpLeavesTheTextColourCurrentOnCgaAndEga) {
    const struct {
        std::string letter;
        int16_t colour;
    } cases[] = {{"C", 2}, {"E", 14}};
    for (const auto& c : cases) {
        ScratchDir dir;
        WriteFixtureData(dir.path());
        const auto previous = std::filesystem::current_path();
        // StartUp gets no directory, so the fixture files must lie in the current one. The old
        // directory is put back before dir goes out of scope, and because later tests share the
        // process.
        std::filesystem::current_path(dir.path());
        ResetPlatform();
        PlatformOptions options;
        options.headless = true;
        options.gameParameters = {c.letter};
        SetCurrentOptions(options);
        StartUp();
        EXPECT_EQ(GetColor(), c.colour) << c.letter;
        FreeImages();
        std::filesystem::current_path(previous);
    }
}

// Whole runs: what the player sees on the console, and which screen the program ends on.
class SelectDisplayRun : public ::testing::Test {
  protected:
    void SetUp() override { WriteFixtureData(dir.path()); }
    ScratchDir dir;
};

TEST_F(SelectDisplayRun, UnusableAdapterPrintsTheTwoGermanLinesAndEndsWithZero) {
    // BGI driver numbers other than 1, 3 and 9, which the screenshot test uses for CGA, EGA and
    // VGA; -2 is the BGI code for no graphics hardware found. The run still ends with 0, since
    // this is a message and not a run-time error.
    for (const std::string code : {"2", "4", "5", "7", "10", "-2"}) {
        const RunResult run = RunPalvek(dir, {"--headless", "--detect", code});
        EXPECT_EQ(run.exitCode, 0) << code;
        EXPECT_EQ(run.out,
                  "PALVEK: Grafikkarte konnte nicht automatisch ermittelt werden, Code=" + code +
                      "\n        PALVEK mit Parameter aufrufen, siehe PALVEK.DOC.\n")
            << code;
    }
}

TEST_F(SelectDisplayRun, UnknownLetterNamesTheValidLettersAndEndsWithZero) {
    // Again the first character decides: X11 fails on its X, and -v on the dash although a valid
    // letter follows.
    for (const std::string letter : {"x", "X11", "1", "-v"}) {
        const RunResult run = RunPalvek(dir, {"--headless", "--screenshot", "end.png", letter});
        EXPECT_EQ(run.exitCode, 0) << letter;
        for (const char* named : {"V", "C", "E"}) {
            EXPECT_NE(run.out.find(named), std::string::npos) << letter << ": " << run.out;
        }
        EXPECT_FALSE(dir.Exists("end.png")) << letter << ": it never left text mode";
    }
}

// Width and palette size are needed together: VGA and CGA are both 320 wide and differ in 256
// against 4 colours, while EGA is 640 wide with 16.
struct RunCase {
    std::vector<std::string> args;
    int width;
    size_t paletteSize;
};

TEST_F(SelectDisplayRun, ChosenDisplayShowsInTheScreenshot) {
    const std::vector<RunCase> cases = {
        {{"--detect", "9"}, 320, 256},        {{"--detect", "1"}, 320, 4},
        {{"--detect", "3"}, 640, 16},         {{"--detect", "2", "V"}, 320, 256},
        {{"--detect", "-2", "egA"}, 640, 16}, {{"--detect", "9", "c"}, 320, 4},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = c.args;
        // Inserted in front, so that the last argument stays the one that tells the cases apart in
        // the failure messages. Rows with both a code and a letter show that the letter wins, even
        // over the unusable codes 2 and -2.
        args.insert(args.begin(), {"--screenshot", "end.png"});
        const RunResult run = RunPalvek(dir, args, "F4\n");
        EXPECT_EQ(run.exitCode, 0) << args.back() << run.err;
        const Png png = ReadPng(dir.File("end.png"));
        EXPECT_EQ(png.width, c.width) << args.back();
        EXPECT_EQ(png.palette.size(), c.paletteSize) << args.back();
    }
}

}  // namespace
