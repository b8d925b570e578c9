/*
 * Finds the player's directories from the environment, with the passwd entry as the fallback for
 * the home, then makes and checks them. The functions that name a directory do not touch it; an
 * empty path passes up through them when no home was found. Those that make or check one return
 * the first reason for a refusal, or nothing on success. EnterPrivateDirectory alone changes the
 * current directory.
 */
#include "platform/run/user_dirs.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace fs = std::filesystem;

namespace {

constexpr const char* kGameName = "palvek";
constexpr mode_t kPrivateDirectoryMode = 0700;
constexpr mode_t kWritableByOthers = S_IWGRP | S_IWOTH;

// An environment variable that holds an absolute path, or nothing.
std::optional<fs::path> AbsoluteFromEnvironment(const char* name) {
    const char* value = std::getenv(name);
    // An empty value fails this test too, since its first character is the terminator.
    if (value == nullptr || value[0] != '/') {
        return std::nullopt;
    }
    return fs::path(value);
}

fs::path HomeDirectory() {
    if (auto home = AbsoluteFromEnvironment("HOME")) {
        return *home;
    }
    const passwd* user = ::getpwuid(::getuid());
    if (user != nullptr && user->pw_dir != nullptr && user->pw_dir[0] == '/') {
        return user->pw_dir;
    }
    return {};
}

fs::path BaseDirectory(const char* variable, const fs::path& underHome) {
    if (auto set = AbsoluteFromEnvironment(variable)) {
        return *set;
    }
    const fs::path home = HomeDirectory();
    // Joined to an empty home, .config would become a path relative to the current directory.
    return home.empty() ? home : home / underHome;
}

// Why a directory with this status may not hold the player's files, if it may not.
std::optional<std::string> Unfit(const fs::path& dir, const struct stat& st) {
    if (!S_ISDIR(st.st_mode)) {
        return dir.string() + " is not a directory";
    }
    if (st.st_uid != ::geteuid()) {
        return dir.string() + " belongs to another user";
    }
    // Mode 0775 & 0022 leaves 0020 and is refused; 0755 leaves 0 and passes, as others may read.
    if ((st.st_mode & kWritableByOthers) != 0) {
        return dir.string() + " may be written by others than its owner";
    }
    return std::nullopt;
}

std::string SystemError(const fs::path& path) {
    return path.string() + ": " + std::strerror(errno);
}

// A link to the player's own directory will do (dotfiles kept elsewhere), but only one the
// player made: a link someone else planted would send the player's files where they chose.
std::optional<std::string> UnfitLink(const fs::path& dir) {
    struct stat st;
    // lstat looks at the link itself, where stat would report on its target.
    if (::lstat(dir.c_str(), &st) != 0) {
        return SystemError(dir);
    }
    if (S_ISLNK(st.st_mode) && st.st_uid != ::geteuid()) {
        return dir.string() + " is a symbolic link that belongs to another user";
    }
    return std::nullopt;
}

std::optional<std::string> MakeEveryDirectory(const fs::path& dir) {
    fs::path made;
    for (const fs::path& part : dir) {
        made /= part;
        // For /home/p/.config this tries /, /home, /home/p and /home/p/.config. EEXIST passes what
        // is already there, its mode unchanged; a plain file in the last place is caught by the
        // caller's check.
        if (::mkdir(made.c_str(), kPrivateDirectoryMode) != 0 && errno != EEXIST) {
            return SystemError(made);
        }
    }
    return std::nullopt;
}

}  // namespace

fs::path UserConfigHome() {
    return BaseDirectory("XDG_CONFIG_HOME", ".config");
}

fs::path UserDataHome() {
    return BaseDirectory("XDG_DATA_HOME", fs::path(".local") / "share");
}

fs::path PortDirectory() {
    const fs::path config = UserConfigHome();
    return config.empty() ? config : config / kGameName;
}

fs::path PlayersGameDirectory() {
    const fs::path data = UserDataHome();
    return data.empty() ? data : data / kGameName;
}

bool KeepsFilesInInstallation(const fs::path&) {
    return false;
}

std::optional<std::string> UnfitPrivateDirectory(const fs::path& dir) {
    if (auto unfit = UnfitLink(dir)) {
        return unfit;
    }
    struct stat st;
    // Follows a link, so the owner and mode judged are those of the directory it leads to.
    if (::stat(dir.c_str(), &st) != 0) {
        return SystemError(dir);
    }
    return Unfit(dir, st);
}

std::optional<std::string> MakePrivateDirectory(const fs::path& dir) {
    if (auto failed = MakeEveryDirectory(dir)) {
        return failed;
    }
    return UnfitPrivateDirectory(dir);
}

std::optional<std::string> EnterPrivateDirectory(const fs::path& dir) {
    if (auto failed = MakeEveryDirectory(dir)) {
        return failed;
    }
    if (auto unfit = UnfitLink(dir)) {
        return unfit;
    }
    const int handle = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (handle < 0) {
        return SystemError(dir);
    }
    struct stat st;
    std::optional<std::string> unfit;
    if (::fstat(handle, &st) != 0) {
        unfit = SystemError(dir);
    } else {
        unfit = Unfit(dir, st);
    }
    // Skipped once a reason is set, so a refused directory is never entered. The error text is
    // taken before the handle is closed, as closing may change errno.
    if (!unfit && ::fchdir(handle) != 0) {
        unfit = SystemError(dir);
    }
    ::close(handle);
    return unfit;
}
