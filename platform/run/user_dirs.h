// The player's own directories, found by the freedesktop base-directory rules: the port keeps
// its small files under $XDG_CONFIG_HOME/palvek and an installed game's files under
// $XDG_DATA_HOME/palvek. Each is made private to the player, and used only while it belongs to
// the player and nobody else may write it, as ssh treats its own directory. On Windows both
// are %APPDATA%\PALVEK, in the player's profile, which only the player may open.
#pragma once
#include <filesystem>
#include <optional>
#include <string>

// $XDG_CONFIG_HOME, or ~/.config; $XDG_DATA_HOME, or ~/.local/share. A relative XDG_* or HOME
// is ignored, as the rules ask; without a HOME the passwd file's home directory is taken.
// Empty when there is no home to be found at all.
std::filesystem::path UserConfigHome();
std::filesystem::path UserDataHome();

// The port's directory, UserConfigHome()/palvek, and an installed game's, UserDataHome()/palvek;
// empty when there is no home.
std::filesystem::path PortDirectory();
std::filesystem::path PlayersGameDirectory();

// Whether an installed game keeps the player's files in its own folder, dir, instead of the
// player's game directory: on Windows while the player may write there, as in a game unpacked
// from its zip; never on Linux, where the installation is the system's.
bool KeepsFilesInInstallation(const std::filesystem::path& dir);

// Why the directory may not hold the player's files: it is no directory, it belongs to another
// user, or others than its owner may write it. Nothing when it is fit.
std::optional<std::string> UnfitPrivateDirectory(const std::filesystem::path& dir);

// Makes every missing directory of the path, each with mode 0700, and checks the last one as
// UnfitPrivateDirectory does. Nothing when the directory is there and fit, else why not.
std::optional<std::string> MakePrivateDirectory(const std::filesystem::path& dir);
// Makes the directory as MakePrivateDirectory does and changes to it, checking the directory
// opened, so that the one checked is the one entered even if its name is moved meanwhile.
std::optional<std::string> EnterPrivateDirectory(const std::filesystem::path& dir);
