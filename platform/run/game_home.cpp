#include "platform/run/game_home.h"

#include <cstdio>
#include <optional>

#include "platform/machine/host_files.h"
#include "platform/machine/safe_write.h"
#include "platform/machine/utf8_path.h"
#include "platform/run/port_file.h"
#include "platform/run/user_dirs.h"

namespace fs = std::filesystem;

namespace {

const char* const kDataFiles[] = {"PALVEK.VGA", "PALVEC.VGA", "PALVEK.CGA",
                                  "PALVEC.CGA", "PALVEK.EGA", "PALVEC.EGA"};
// The guide the game's start-up message points to ("siehe PALVEK.DOC"), installed with the
// data files.
constexpr const char* kGuide = "PALVEK.DOC";
// The largest data file the game reads is the 256-colour title picture, 64,768 bytes: an
// installed file of far more is none of the game's, and is not read.
constexpr size_t kLargestDataFileBytes = 1024 * 1024;

struct SetupError {
    std::string message;
};

// Any entry of a data file's name counts, even a broken one: the player keeps the game here,
// and the game's own error report tells what is wrong with it.
bool HoldsDataFiles(const fs::path& dir) {
    for (const char* name : kDataFiles) {
        std::error_code error;
        if (fs::exists(fs::symlink_status(dir / name, error))) {
            return true;
        }
    }
    return false;
}

// DIR/SUBDIR in its shortest form and without a separator at its end: where SUBDIR is "." (the
// Windows zip keeps everything beside the program) the folder is named as the player knows it.
fs::path Below(const fs::path& dir, const fs::path& subdir) {
    const fs::path below = (dir / subdir).lexically_normal();
    return below.has_filename() ? below : below.parent_path();
}

fs::path InstalledDataDirectory() {
    return Below(InstalledShareDirectory(), PALVEK_DATA_FROM_SHARE);
}

bool UsesPlayersDirectory(const PlatformOptions& options) {
    return options.directory.empty() && !HoldsDataFiles(".") &&
           HoldsDataFiles(InstalledDataDirectory());
}

// An installed file, read as the game's files are: a regular file of a data file's size at
// most, opened without waiting.
SmallFile ReadInstalled(const fs::path& path) {
    return ReadSmallFile(Utf8Of(path), kLargestDataFileBytes);
}

// Brings a file into the current directory, the player's, unless the copy there is the
// installed one already (a copy of another size is not even read). Written whole, so that a
// game started at the same moment reads the old file or the new one, never half of one. A link
// or anything but a regular file of the name is refused, never followed: the copy would write
// where it leads.
void BringFile(const fs::path& dir, const char* name, const std::string& bytes) {
    const SmallFile copy = ReadSmallFile(name, bytes.size(), false);
    if (copy.found == SmallFile::Read && copy.bytes == bytes) {
        return;
    }
    if (copy.found == SmallFile::Link || copy.found == SmallFile::NotRegular) {
        throw SetupError{Utf8Of(dir / name) + " is not a regular file (" +
                         DescribeSmallFile(copy, bytes.size()) + "); remove it"};
    }
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    if (auto failure = WriteFileSafely(name, {data, bytes.size()})) {
        throw SetupError{Utf8Of(dir / name) + " " + DescribeWriteFailure(*failure)};
    }
}

// A data file missing from the player's directory, or different from the installed one (the
// game was upgraded), is copied from the installation: copied, not linked, since the game
// opens its data files for reading and writing and the installed ones are not the player's.
// The guide comes along where the game says it is; a system that keeps no documentation
// (Debian's minimal images leave /usr/share/doc out) plays without it.
void BringDataFiles(const fs::path& dir) {
    for (const char* name : kDataFiles) {
        const fs::path installed = InstalledDataDirectory() / name;
        const SmallFile file = ReadInstalled(installed);
        if (file.found != SmallFile::Read) {
            throw SetupError{Utf8Of(installed) + ": " +
                             DescribeSmallFile(file, kLargestDataFileBytes)};
        }
        BringFile(dir, name, file.bytes);
    }
    const SmallFile guide = ReadInstalled(InstalledDataDirectory() / kGuide);
    if (guide.found == SmallFile::Read) {
        BringFile(dir, kGuide, guide.bytes);
    }
}

void MakeAbsolute(std::string& path, const fs::path& from) {
    if (!path.empty() && PathOf(path).is_relative()) {
        path = Utf8Of(from / PathOf(path));
    }
}

}  // namespace

fs::path ProgramDirectory() {
    return PathOf(ProgramFile()).parent_path();
}

fs::path InstalledShareDirectory() {
    const fs::path program = ProgramDirectory();
    return program.empty() ? program : Below(program, PALVEK_SHARE_FROM_BIN);
}

fs::path GameDirectory(const PlatformOptions& options) {
    if (!options.directory.empty()) {
        return fs::absolute(PathOf(options.directory)).lexically_normal();
    }
    if (UsesPlayersDirectory(options)) {
        const fs::path installed = InstalledDataDirectory();
        return KeepsFilesInInstallation(installed) ? installed : PlayersGameDirectory();
    }
    std::error_code error;
    return fs::current_path(error);
}

bool EnterPlayersDirectory(PlatformOptions& options) {
    if (!UsesPlayersDirectory(options)) {
        return true;
    }
    const fs::path dir = GameDirectory(options);
    try {
        if (dir.empty()) {
            throw SetupError{kNoPlayersDirectory};
        }
        std::error_code error;
        const fs::path started = fs::current_path(error);
        if (auto unfit = EnterPrivateDirectory(dir)) {
            throw SetupError{*unfit};
        }
        if (dir != InstalledDataDirectory()) {
            BringDataFiles(dir);
        }
        for (std::string* path : {&options.keysFile, &options.recordFile, &options.screenshotFile,
                                  &options.soundLogFile}) {
            MakeAbsolute(*path, started);
        }
    } catch (const SetupError& error) {
        ReportSetupFailure(error.message);
        return false;
    }
    return true;
}

void ReportSetupFailure(const std::string& message) {
    std::fprintf(stderr, "palvek: cannot set up the game's directory: %s\n", message.c_str());
}
