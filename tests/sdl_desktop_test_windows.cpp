// A program started on the Windows desktop has a display to show its window on, whatever its
// environment holds: Windows sets no DISPLAY or WAYLAND_DISPLAY, and under wine the Linux
// session's DISPLAY only comes along by chance, so the test takes it away.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/window/sdl_desktop.h"

namespace {

TEST(WindowsDesktop, HasADisplayWithoutAnyOfTheLinuxVariables) {
    for (const char* unset :
         {"DISPLAY=", "WAYLAND_DISPLAY=", "XDG_RUNTIME_DIR=", "SDL_VIDEODRIVER="}) {
        ASSERT_EQ(_putenv(unset), 0) << unset;
    }
    EXPECT_TRUE(MayHaveADisplay());
}

}  // namespace
