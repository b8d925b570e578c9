// The program's icon for the window's title bar and the desktop's task switcher.
#pragma once
#include <cstdint>
#include <vector>

struct IconImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;  // red, green, blue, alpha; row after row
};

// The icon the build paints beside the program, or the installed one; empty when neither can
// be read, and the window then shows the desktop's own.
IconImage LoadWindowIcon();
