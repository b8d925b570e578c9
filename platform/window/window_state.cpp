#include "platform/window/window_state.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <span>
#include <sstream>

#include "platform/machine/safe_write.h"

namespace {

constexpr const char* kHeading = "# PALVEK window: x y width height fullscreen";
// Larger than any desktop; a file claiming more was not written by us.
constexpr int kLargest = 1 << 16;

}  // namespace

std::string WindowStatePath() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config != nullptr && config[0] == '/') {
        return std::string(config) + "/palvek/window";
    }
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] != '\0') {
        return std::string(home) + "/.config/palvek/window";
    }
    return {};
}

std::optional<WindowState> LoadWindowState(const std::string& path) {
    std::ifstream in(path);
    std::string heading;
    if (!std::getline(in, heading) || heading != kHeading) {
        return std::nullopt;
    }
    WindowState state;
    int fullscreen = 0;
    std::string rest;
    if (!(in >> state.x >> state.y >> state.width >> state.height >> fullscreen) || (in >> rest) ||
        state.width <= 0 || state.height <= 0 || state.width > kLargest ||
        state.height > kLargest || std::abs(state.x) > kLargest || std::abs(state.y) > kLargest ||
        (fullscreen != 0 && fullscreen != 1)) {
        return std::nullopt;
    }
    state.fullscreen = fullscreen == 1;
    return state;
}

void SaveWindowState(const std::string& path, const WindowState& state) {
    if (path.empty()) {
        return;
    }
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
    std::ostringstream text;
    text << kHeading << '\n'
         << state.x << ' ' << state.y << ' ' << state.width << ' ' << state.height << ' '
         << (state.fullscreen ? 1 : 0) << '\n';
    const std::string bytes = text.str();
    WriteFileSafely(path, std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}
