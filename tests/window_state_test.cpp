// The remembered window: where its file lives, what it keeps, and files it does not trust.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/window/window_state.h"
#include "support/test_support.h"

namespace {

// The file in a configuration directory of the test's own, removed afterwards.
class WindowStateFile : public testing::Test {
  protected:
    // Puts any text where the state file belongs. The state saved first is only a means to get the
    // directory; opening the stream then empties the file. The stream is a temporary, closed at
    // the end of its statement, so a following load sees the whole text.
    void Write(const std::string& text) {
        SaveWindowState(path_, {1, 2, 3, 4, false});  // makes the directory
        std::ofstream(path_) << text;
    }
    // Must stay declared before path_, whose initializer calls it: members are built in order of
    // declaration.
    ScratchDir dir_;
    const std::string path_ = dir_.File("palvek/window");
};

TEST_F(WindowStateFile, KeepsPlaceSizeFullScreenAndVolume) {
    // The values sit at the edges: a negative x, as on a monitor left of the main one, full screen
    // on and off, and volume 0 and 100. The second save goes to the same path and must replace the
    // first.
    for (const WindowState& state :
         {WindowState{-1280, 40, 800, 600, true, 0}, WindowState{0, 0, 320, 240, false, 100}}) {
        SaveWindowState(path_, state);
        // An empty optional equals no state, so a refused load fails here as well.
        EXPECT_EQ(LoadWindowState(path_), state);
    }
}

// A player who remembered a window before there was a volume keeps the window, at the volume
// the port starts with.
TEST_F(WindowStateFile, FileWithoutVolumeKeepsThePlaceAtTheDefaultVolume) {
    Write("# PALVEK window: x y width height fullscreen\n10 20 800 600 1\n");
    // The extra parentheses keep the macro from splitting the braces at their commas.
    EXPECT_EQ(LoadWindowState(path_), (WindowState{10, 20, 800, 600, true, 70}));
}

// Nothing calls Write here, so even the directory of the file is absent.
TEST_F(WindowStateFile, MissingFileIsNoState) {
    EXPECT_EQ(LoadWindowState(path_), std::nullopt);
}

// name becomes the last part of the test's name, so it must be unique and without spaces; text is
// the whole file.
struct BadFile {
    const char* name;
    const char* text;
};

class UntrustedWindowState : public WindowStateFile, public testing::WithParamInterface<BadFile> {};

TEST_P(UntrustedWindowState, IsNoState) {
    Write(GetParam().text);
    EXPECT_EQ(LoadWindowState(path_), std::nullopt);
}

// The heading decides how many numbers must follow: five under the old one, six once it names the
// volume. So a sixth number is refused under the first and a missing one under the second. Volumes
// 101 and -1 lie just outside the 0 and 100 kept above.
INSTANTIATE_TEST_SUITE_P(
    Files, UntrustedWindowState,
    testing::Values(
        BadFile{"OtherHeading", "# something else\n1 2 800 600 0\n"},
        BadFile{"NoHeading", "1 2 800 600 0\n"},
        BadFile{"TooFewNumbers", "# PALVEK window: x y width height fullscreen\n1 2 800\n"},
        BadFile{"MoreThanItWrites",
                "# PALVEK window: x y width height fullscreen\n1 2 800 600 0 7\n"},
        BadFile{"NoWidth", "# PALVEK window: x y width height fullscreen\n1 2 0 600 0\n"},
        BadFile{"FarBeyondAnyDesktop",
                "# PALVEK window: x y width height fullscreen\n1 2 9999999 600 0\n"},
        BadFile{"FullScreenNotAFlag",
                "# PALVEK window: x y width height fullscreen\n1 2 800 600 2\n"},
        BadFile{"NoVolumeUnderItsHeading",
                "# PALVEK window: x y width height fullscreen volume\n1 2 800 600 0\n"},
        BadFile{"VolumeAboveFull",
                "# PALVEK window: x y width height fullscreen volume\n1 2 800 600 0 101\n"},
        BadFile{"VolumeBelowSilence",
                "# PALVEK window: x y width height fullscreen volume\n1 2 800 600 0 -1\n"},
        BadFile{"VolumeNotANumber",
                "# PALVEK window: x y width height fullscreen volume\n1 2 800 600 0 loud\n"}),
    [](const testing::TestParamInfo<BadFile>& info) { return info.param.name; });

TEST(WindowStatePath, UnderTheConfigurationDirectoryOrHome) {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    const char* home = std::getenv("HOME");
    // Copied at once, because setenv may invalidate what getenv returned. From here on the two
    // pointers only tell whether a variable was set.
    const std::string savedConfig = config ? config : "";
    const std::string savedHome = home ? home : "";
    setenv("HOME", "/home/player", 1);
    setenv("XDG_CONFIG_HOME", "/tmp/cfg", 1);
    EXPECT_EQ(WindowStatePath(), "/tmp/cfg/palvek/window");
    // A relative configuration directory is ignored, as the freedesktop rules say.
    setenv("XDG_CONFIG_HOME", "cfg", 1);
    EXPECT_EQ(WindowStatePath(), "/home/player/.config/palvek/window");
    unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(WindowStatePath(), "/home/player/.config/palvek/window");
    // A variable that was unset is unset again, not left empty. The checks above are EXPECTs,
    // which go on after a failure, so the environment is restored for later tests in this process.
    config ? setenv("XDG_CONFIG_HOME", savedConfig.c_str(), 1) : unsetenv("XDG_CONFIG_HOME");
    home ? setenv("HOME", savedHome.c_str(), 1) : unsetenv("HOME");
}

}  // namespace
