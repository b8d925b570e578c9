#include "platform/run/game_home.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>

#include "platform/machine/safe_write.h"
#include "platform/run/user_dirs.h"

namespace fs = std::filesystem;

namespace {

const char* const kDataFiles[] = {"PALVEK.VGA", "PALVEC.VGA", "PALVEK.CGA",
                                  "PALVEC.CGA", "PALVEK.EGA", "PALVEC.EGA"};
// The guide the game's start-up message points to ("siehe PALVEK.DOC"), installed with the
// documentation.
constexpr const char* kGuide = "PALVEK.DOC";
constexpr const char* kGameName = "palvek";
// The player's own directories are nobody else's business.
constexpr mode_t kPrivateDirectoryMode = 0700;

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

fs::path InstalledDataDirectory() {
    return InstalledShareDirectory() / kGameName;
}

bool UsesPlayersDirectory(const PlatformOptions& options) {
    return options.directory.empty() && !HoldsDataFiles(".") &&
           HoldsDataFiles(InstalledDataDirectory()) && !UserDataHome().empty();
}

std::string SystemError(const fs::path& path) {
    return path.string() + ": " + std::strerror(errno);
}

// Every missing directory of the path, each made private to the player.
void MakeDirectories(const fs::path& dir) {
    fs::path made;
    for (const fs::path& part : dir) {
        made /= part;
        if (::mkdir(made.c_str(), kPrivateDirectoryMode) != 0 && errno != EEXIST) {
            throw SetupError{SystemError(made)};
        }
    }
    if (!fs::is_directory(dir)) {
        throw SetupError{dir.string() + " is not a directory"};
    }
}

std::optional<std::string> ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) {
        return std::nullopt;
    }
    return bytes;
}

// Written whole, so that a game started at the same moment reads the old file or the new one,
// never half of one; nothing is written when the player's copy is the installed one already.
void BringFile(const fs::path& target, const std::string& bytes) {
    if (ReadFile(target) == bytes) {
        return;
    }
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    if (auto failure = WriteFileSafely(target.string(), {data, bytes.size()})) {
        throw SetupError{failure->file + " " + DescribeWriteFailure(*failure)};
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
        const std::optional<std::string> bytes = ReadFile(installed);
        if (!bytes) {
            throw SetupError{SystemError(installed)};
        }
        BringFile(dir / name, *bytes);
    }
    const fs::path guide = InstalledShareDirectory() / PALVEK_DOC_FROM_SHARE / kGuide;
    if (const std::optional<std::string> bytes = ReadFile(guide)) {
        BringFile(dir / kGuide, *bytes);
    }
}

void MakeAbsolute(std::string& path, const fs::path& from) {
    if (!path.empty() && fs::path(path).is_relative()) {
        path = (from / path).string();
    }
}

}  // namespace

fs::path ProgramDirectory() {
    std::error_code error;
    const fs::path program = fs::read_symlink("/proc/self/exe", error);
    return error ? fs::path() : program.parent_path();
}

fs::path InstalledShareDirectory() {
    const fs::path program = ProgramDirectory();
    return program.empty() ? program : (program / PALVEK_SHARE_FROM_BIN).lexically_normal();
}

fs::path GameDirectory(const PlatformOptions& options) {
    if (!options.directory.empty()) {
        return fs::absolute(options.directory).lexically_normal();
    }
    if (UsesPlayersDirectory(options)) {
        return UserDataHome() / kGameName;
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
        MakeDirectories(dir);
        BringDataFiles(dir);
        std::error_code error;
        const fs::path started = fs::current_path(error);
        if (::chdir(dir.c_str()) != 0) {
            throw SetupError{SystemError(dir)};
        }
        for (std::string* path : {&options.keysFile, &options.recordFile, &options.screenshotFile,
                                  &options.soundLogFile}) {
            MakeAbsolute(*path, started);
        }
    } catch (const SetupError& error) {
        std::fprintf(stderr, "palvek: cannot set up the game's directory: %s\n",
                     error.message.c_str());
        return false;
    }
    return true;
}
