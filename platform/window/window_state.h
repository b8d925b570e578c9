// What the window remembers between runs: its size and position while not in full screen,
// whether it was in full screen, and the sound's volume. The port keeps it in a small file of
// its own under the user's configuration directory, never in the game's files.
#pragma once
#include <optional>
#include <string>

#include "platform/realtime/speaker_renderer.h"

struct WindowState {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool fullscreen = false;
    int volume = kDefaultVolume;  // 0 to kMaxVolume
    bool operator==(const WindowState&) const = default;
};

// $XDG_CONFIG_HOME/palvek/window, or ~/.config/palvek/window; empty without a home.
std::string WindowStatePath();
// Nothing when the file is missing or not a state this program wrote (a port file, read as
// port_file.h reads them). A file of the versions before the volume gives the default volume.
std::optional<WindowState> LoadWindowState(const std::string& path);
// Creates the private directory as needed; a state that cannot be written is not remembered,
// with one line on stderr.
void SaveWindowState(const std::string& path, const WindowState& state);
