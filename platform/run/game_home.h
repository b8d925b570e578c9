// Where the game keeps its files. The game itself works in one directory, as it always did:
// the one --dir names, or the current one when it holds any of the data files. An installed
// game started anywhere else works in the player's own directory, $XDG_DATA_HOME/palvek
// (~/.local/share/palvek by default), with copies of the installed data files, so that the
// settings, the top ten and screenshots land there.
#pragma once
#include <filesystem>
#include <string>

#include "platform/run/options.h"

// The directory the program itself lies in.
std::filesystem::path ProgramDirectory();

// The installed share directory (.../share), found from where the program itself lies, so
// that a moved installation (a package's root, DESTDIR) finds its own files.
std::filesystem::path InstalledShareDirectory();

// Why an installed game has no directory of the player's to work in.
inline constexpr const char* kNoPlayersDirectory =
    "there is no home directory (HOME and XDG_DATA_HOME are unset or relative, and the passwd "
    "file names none)";

// The directory a run with these options works in, as an absolute path; empty for an
// installed game without a home directory to keep its files in.
std::filesystem::path GameDirectory(const PlatformOptions& options);

// When the run is to work in the player's own directory: makes it (mode 0700), changes to it,
// brings the data files there from the installation, and makes the file names given as
// options absolute, so that they still mean the files where the player typed them. The
// directory must belong to the player and be writable by nobody else, and each data file in
// it be a regular file. False, with one line on stderr, when the directory cannot be made,
// used or filled.
bool EnterPlayersDirectory(PlatformOptions& options);

// The one line of a directory that cannot be set up.
void ReportSetupFailure(const std::string& message);
