// The port's own small files beside the game's: the window's state and settings, a
// controller's table. They live in the port's configuration directory, $XDG_CONFIG_HOME/palvek
// (user_dirs.h), and nothing in them is trusted: a file is read only when it is a regular file
// of a few KB at most, opened without waiting, in a directory that is the player's own. A
// damaged or odd one counts as missing, with one line on stderr naming it, and never ends the
// run.
#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// Larger than any file the port writes of its own.
inline constexpr size_t kPortFileMaxBytes = 8 * 1024;

// What reading a small file found: its bytes, or why there are none.
struct SmallFile {
    enum Found { Read, Missing, Link, NotRegular, TooLarge, Unreadable };
    Found found = Missing;
    std::string bytes;
    int error = 0;  // the system's error number, when Unreadable
};
// Reads a regular file of at most maxBytes, opened without waiting and looked at after the
// open (one more byte than maxBytes is read, for a file that grows meanwhile). Without
// followLinks a symbolic link of the name is not opened: Link.
SmallFile ReadSmallFile(const std::string& path, size_t maxBytes, bool followLinks = true);
// Why a file that was not Read has no bytes, in words: "it is not a regular file".
std::string DescribeSmallFile(const SmallFile& file, size_t maxBytes);

// $XDG_CONFIG_HOME/palvek/NAME (~/.config/palvek/NAME); empty when there is no home at all.
std::string PortFilePath(std::string_view name);

// The bytes of the port's file. Nothing when it is missing (silently), or, after one line on
// stderr, when ReadSmallFile does not read it or it lies in a directory that is not the
// player's own (reported once a directory).
std::optional<std::string> ReadPortFile(const std::string& path,
                                        size_t maxBytes = kPortFileMaxBytes);

// The one line for a file that was read but holds nothing the port wrote: "palvek: ignoring
// PATH: WHY".
void IgnorePortFile(const std::string& path, std::string_view why);

// Replaces the whole file through the safe write, making its directory first (mode 0700). False,
// after one line on stderr, when the directory is not the player's own or the write failed.
bool SavePortFile(const std::string& path, std::string_view bytes);
