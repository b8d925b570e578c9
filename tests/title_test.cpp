// The title screen and its four-key menu.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

#include "platform/machine/keyboard.h"
#include "platform/machine/video.h"
#include "platform/run/backend.h"
#include "platform/run/options.h"
#include "screens/title.h"
#include "support/test_names.h"
#include "support/test_support.h"

namespace {

// TitleMenu returns only for F2 or "<"; the byte after the closing key shows that every key
// before it was consumed exactly as the menu and its screens should.
struct MenuCase {
    const char* keys;
};

class TitleMenuKeys : public testing::TestWithParam<MenuCase> {};

TEST_P(TitleMenuKeys, ReturnsForF2AfterTheKeysBefore) {
    GameFixture game(kVga256);
    game.Keys(GetParam().keys);
    TitleMenu();
    EXPECT_EQ(BytesLeft(), "A");
}

INSTANTIATE_TEST_SUITE_P(
    Keys, TitleMenuKeys,
    testing::Values(MenuCase{"F2 A"}, MenuCase{"< A"},
                    MenuCase{"F1 F2 F2 A"},  // the F2 that closes the help does not start play
                    MenuCase{"; F2 < A"}, MenuCase{"F1 UP F2 A"}, MenuCase{"F3 ESC F2 A"},
                    MenuCase{"= ESC < A"}, MenuCase{"F3 F1 ESC F2 A"},
                    MenuCase{"x ESC ENTER SPACE UP LEFT F5 F10 chr:0 chr:27 wait 5 F2 A"}),
    [](const auto& info) { return NameOfKeys(info.param.keys); });

// A backend that deletes the picture files the first time the game clock moves: by then the
// title has been read into memory.
class RemovePicturesLater : public Backend {
  public:
    void WaitForGameClock(uint64_t) override {
        std::remove("PALVEK.VGA");
        std::remove("PALVEK.CGA");
        std::remove("PALVEK.EGA");
    }
    void Poll() override {}
    void Speaker(uint64_t, int32_t) override {}
    int16_t DetectedAdapter() override { return 9; }
    void Shutdown() override {}
};

class TitleRestore : public testing::TestWithParam<DisplayKind> {};

TEST_P(TitleRestore, OptionsAndHelpPutThePictureBackFromMemory) {
    GameFixture game(GetParam());
    InstallBackend(std::make_unique<RemovePicturesLater>());
    game.Keys("wait 5 shot title.png F3 wait 5 ESC F1 wait 5 SPACE F2");
    TitleMenu();
    InstallBackend(MakeHeadlessBackend());
    EXPECT_FALSE(game.dir.Exists("PALVEK.VGA") || game.dir.Exists("PALVEK.CGA") ||
                 game.dir.Exists("PALVEK.EGA"));
    const Png title = ReadPng(game.dir.File("title.png"));
    ASSERT_GT(title.width, 0);
    const ScreenView now = VisibleScreen();
    ASSERT_EQ(now.width * now.height, static_cast<int>(title.pixels.size()));
    std::vector<uint8_t> pixels(now.pixels, now.pixels + now.width * now.height);
    if (GetParam() == kVga256) {
        // The corner pixel is taken from the picture as stored: the sample step of the first
        // showing is not repeated.
        EXPECT_EQ(pixels[0], 5);
        EXPECT_EQ(title.pixels[0], kFixtureWellColour);
        pixels[0] = title.pixels[0];
    }
    EXPECT_EQ(pixels, title.pixels);
}

INSTANTIATE_TEST_SUITE_P(Displays, TitleRestore, testing::Values(kVga256, kCga, kEga),
                         DisplayParamName);

// Quitting from the title: exit code 0, and neither file written.
class TitleQuit : public testing::TestWithParam<const char*> {};

TEST_P(TitleQuit, EndsWithZeroAndWritesNoFile) {
    ScratchDir dir;
    WriteFixtureData(dir.path());
    std::vector<uint8_t> table(200, 0);
    for (size_t i = 0; i < table.size(); i += 20) {
        table[i] = 3;
        table[i + 1] = 'O';
        table[i + 2] = 'L';
        table[i + 3] = 'D';
        table[i + 16] = static_cast<uint8_t>(i);
    }
    dir.Write("PALVEK.TOP", table);
    const RunResult run = RunPalvek(dir, {"--screenshot", "shot.png"}, GetParam());
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_FALSE(dir.Exists("PALVEK.CFG"));
    EXPECT_EQ(dir.Read("PALVEK.TOP"), table);
    EXPECT_TRUE(dir.Exists("shot.png")) << "the title was shown";
}

INSTANTIATE_TEST_SUITE_P(Keys, TitleQuit, testing::Values("F4", ">", "x F1 SPACE F3 + - ESC F4"),
                         [](const auto& info) { return NameOfKeys(info.param); });

}  // namespace
