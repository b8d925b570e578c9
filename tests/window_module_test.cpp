// The window is a module the program loads only when a window is wanted: a headless run, and
// the tests themselves, never map SDL.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "support/test_support.h"

namespace {

constexpr char kSdlLibrary[] = "libSDL2";
constexpr char kWindowModule[] = "palvek-window.so";

// A whole game in brief: the title, a game with one drop, its end, a name and the last Y.
const char* const kShortGame =
    "F2 wait 300 SPACE wait 2000 ESC wait 500 \"AB\" ENTER wait 500 x wait 500 Y";

struct LoaderRun {
    int exitCode = -1;
    std::string out;
    std::string loaded;  // the dynamic loader's account of every file it opened
};

std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs build/palvek in dir without a display, the loader telling on stderr what it opens.
LoaderRun RunTelling(const ScratchDir& dir, const std::string& args) {
    const std::string command = "cd '" + dir.path() +
                                "' && env -u DISPLAY -u WAYLAND_DISPLAY LD_DEBUG=files "
                                "ASAN_OPTIONS=detect_leaks=0 '" PALVEK_BINARY "' " +
                                args + " >.stdout 2>.stderr </dev/null";
    const int status = std::system(command.c_str());
    LoaderRun run;
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = Slurp(dir.File(".stdout"));
    run.loaded = Slurp(dir.File(".stderr"));
    return run;
}

TEST(WindowModule, AHeadlessGameMapsNoSdl) {
    ScratchDir dir;
    WriteFixtureData(dir.path());
    dir.WriteText("keys.txt", kShortGame);
    const LoaderRun run = RunTelling(dir, "--headless --keys keys.txt V");
    EXPECT_EQ(run.exitCode, 0);
    // The loader did speak: the C library is opened by every run.
    ASSERT_NE(run.loaded.find("libc.so"), std::string::npos) << run.loaded;
    EXPECT_EQ(run.loaded.find(kSdlLibrary), std::string::npos) << run.loaded;
    EXPECT_EQ(run.loaded.find(kWindowModule), std::string::npos) << run.loaded;
}

TEST(WindowModule, AWindowedRunLoadsTheModuleAndSdl) {
#ifndef PALVEK_HAVE_WINDOW
    GTEST_SKIP() << "built without SDL2: there is no window module";
#endif
    ScratchDir dir;
    WriteFixtureData(dir.path());
    const LoaderRun run = RunTelling(dir, "--detect 9 V");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_NE(run.loaded.find(kWindowModule), std::string::npos) << run.loaded;
    EXPECT_NE(run.loaded.find(kSdlLibrary), std::string::npos) << run.loaded;
    // The module loaded whole (every platform call it makes found in the program) and found
    // no display.
    EXPECT_EQ(run.loaded.find("palvek: no window:"), std::string::npos) << run.loaded;
    EXPECT_EQ(run.out, "PALVEK: no window could be opened (no display is available)\n");
}

TEST(WindowModule, TheTestsThemselvesMapNoSdl) {
    const std::string maps = Slurp("/proc/self/maps");
    ASSERT_FALSE(maps.empty());
    EXPECT_EQ(maps.find(kSdlLibrary), std::string::npos);
}

}  // namespace
