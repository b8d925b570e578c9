/*
 * Keeps the window's place, full-screen flag and volume as two lines of text: a heading that tells
 * the layout, then the numbers in the order the heading names them. Loading takes the file as a
 * whole or not at all, so a caller gets numbers within their ranges or nothing. Saving writes the
 * heading with the volume even for a state that was loaded without one.
 */
#include "platform/window/window_state.h"

#include <cstdlib>
#include <sstream>

#include "platform/run/port_file.h"

namespace {

constexpr const char* kHeading = "# PALVEK window: x y width height fullscreen volume";
// What the versions before the volume wrote: the same without it.
constexpr const char* kHeadingWithoutVolume = "# PALVEK window: x y width height fullscreen";
// Larger than any desktop; a file claiming more was not written by us.
constexpr int kLargest = 1 << 16;

}  // namespace

std::string WindowStatePath() {
    return PortFilePath("window");
}

std::optional<WindowState> LoadWindowState(const std::string& path) {
    const std::optional<std::string> bytes = ReadPortFile(path);
    if (!bytes) {
        return std::nullopt;
    }
    std::istringstream in(*bytes);
    std::string heading;
    std::getline(in, heading);
    const bool withVolume = heading == kHeading;
    if (!withVolume && heading != kHeadingWithoutVolume) {
        IgnorePortFile(path, "it is not a window state this program wrote");
        return std::nullopt;
    }
    WindowState state;
    int fullscreen = 0;
    std::string rest;
    // The read into rest has to fail: anything after the last expected number, such as a sixth
    // number under the heading without volume, rejects the file. A failed read ends the test
    // before the ranges are looked at.
    if (!(in >> state.x >> state.y >> state.width >> state.height >> fullscreen) ||
        (withVolume && !(in >> state.volume)) || (in >> rest) || state.width <= 0 ||
        state.height <= 0 || state.width > kLargest || state.height > kLargest ||
        std::abs(state.x) > kLargest || std::abs(state.y) > kLargest ||
        (fullscreen != 0 && fullscreen != 1) || state.volume < 0 || state.volume > kMaxVolume) {
        IgnorePortFile(path, "it is not a window state this program wrote");
        return std::nullopt;
    }
    state.fullscreen = fullscreen == 1;
    return state;
}

void SaveWindowState(const std::string& path, const WindowState& state) {
    std::ostringstream text;
    text << kHeading << '\n'
         << state.x << ' ' << state.y << ' ' << state.width << ' ' << state.height << ' '
         << (state.fullscreen ? 1 : 0) << ' ' << state.volume << '\n';
    SavePortFile(path, text.str());
}
