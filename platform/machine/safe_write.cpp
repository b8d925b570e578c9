#include "platform/machine/safe_write.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#ifdef PALVEK_HAVE_XATTR
#include <sys/xattr.h>
#endif
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <random>
#include <vector>

#include "platform/machine/machine_hooks.h"

namespace {

constexpr mode_t kNewFileMode = 0666;
constexpr mode_t kPermissionBits = 07777;
constexpr int kMaxLinks = 40;  // as the kernel follows them
constexpr int kNameTries = 100;
constexpr int kSuffixLength = 6;
// Room for the dot before and the suffix after the target's name within the longest name.
constexpr size_t kLongestBase = NAME_MAX - 2 - kSuffixLength;
constexpr char kNameCharacters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

std::string DirectoryOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string BaseOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A hidden name beside the target, such as ".PALVEK.TOP.k3Xw9q".
std::string TemporaryName(const std::string& target) {
    static std::random_device source;
    std::uniform_int_distribution<size_t> pick(0, sizeof kNameCharacters - 2);
    std::string name = DirectoryOf(target) + "/." + BaseOf(target).substr(0, kLongestBase) + ".";
    for (int i = 0; i < kSuffixLength; ++i) {
        name += kNameCharacters[pick(source)];
    }
    return name;
}

// mkstemp would do, but it makes the file 0600; a file this program creates gets 0666 less
// the umask, as any new file does, and only open applies the umask. O_EXCL with O_CREAT never
// opens an existing entry, and O_NOFOLLOW says so twice for a link of that name.
int CreateTemporary(const std::string& target, std::string& name) {
    for (int i = 0; i < kNameTries; ++i) {
        name = TemporaryName(target);
        const int handle = ::open(
            name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kNewFileMode);
        if (handle >= 0 || errno != EEXIST) {
            return handle;
        }
    }
    errno = EEXIST;
    return -1;
}

// 0, or the error that stopped the write; a write that takes nothing is a full disk.
int WriteAll(int handle, std::span<const uint8_t> bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(handle, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return n < 0 ? errno : ENOSPC;
        }
        done += static_cast<size_t>(n);
    }
    return 0;
}

// Pipes, terminals and some devices cannot be synced, and need not be.
bool SyncFailed(int handle) {
    return ::fsync(handle) != 0 && errno != EINVAL;
}

// The new file takes the place of the old one, so it takes its owner and group (where this
// program may give them; otherwise at least the group, which a member may give) and then its
// permission bits, after the owner, because changing the owner clears the set-id bits.
void CarryOwnerAndMode(int handle, const struct stat& old) {
    if (::fchown(handle, old.st_uid, old.st_gid) != 0 &&
        ::fchown(handle, static_cast<uid_t>(-1), old.st_gid) != 0) {
        // The new file stays this program's and its group's, as any file it creates.
    }
    if (::fchmod(handle, old.st_mode & kPermissionBits) != 0) {
        // Only a file system without permission bits refuses, and then nothing is lost.
    }
}

#ifdef PALVEK_HAVE_XATTR
constexpr int kAttributeTries = 3;

// The names of a file's extended attributes, each ended by a 0 byte; empty without any.
std::vector<char> AttributeNames(const std::string& path) {
    std::vector<char> names;
    for (int attempt = 0; attempt < kAttributeTries; ++attempt) {
        const ssize_t size = ::listxattr(path.c_str(), nullptr, 0);
        if (size <= 0) {
            return {};
        }
        names.resize(static_cast<size_t>(size));
        const ssize_t got = ::listxattr(path.c_str(), names.data(), names.size());
        if (got >= 0) {
            names.resize(static_cast<size_t>(got));
            return names;
        }
        if (errno != ERANGE) {  // ERANGE: an attribute was added meanwhile
            return {};
        }
    }
    return {};
}
#endif

// The old file's extended attributes go to the new one, its access control list among them
// (system.posix_acl_access): another player given the file by an ACL keeps it. After the mode,
// since the ACL carries the group bits of its own. Whatever the system does not let this
// program set is left, as cp -a leaves it.
void CarryExtendedAttributes([[maybe_unused]] const std::string& from, [[maybe_unused]] int to) {
#ifdef PALVEK_HAVE_XATTR
    const std::vector<char> names = AttributeNames(from);
    std::vector<char> value;
    for (size_t at = 0; at < names.size(); at += std::strlen(&names[at]) + 1) {
        const char* name = &names[at];
        const ssize_t size = ::getxattr(from.c_str(), name, nullptr, 0);
        if (size < 0) {
            continue;
        }
        value.resize(static_cast<size_t>(size));
        const ssize_t got = ::getxattr(from.c_str(), name, value.data(), value.size());
        if (got >= 0 && ::fsetxattr(to, name, value.data(), static_cast<size_t>(got), 0) != 0) {
            // A file system without that kind of attribute, or one only root may set.
        }
    }
#endif
}

std::optional<WriteFailure> WriteSyncClose(int handle, const std::string& file,
                                           std::span<const uint8_t> bytes, bool cut) {
    std::optional<WriteFailure> failure;
    if (const int error = WriteAll(handle, bytes); error != 0) {
        failure = WriteFailure{WriteStep::Write, error, file};
    } else if (cut && ::ftruncate(handle, static_cast<off_t>(bytes.size())) != 0) {
        failure = WriteFailure{WriteStep::Write, errno, file};
    } else if (SyncFailed(handle)) {
        failure = WriteFailure{WriteStep::Sync, errno, file};
    }
    if (::close(handle) != 0 && !failure && errno != EINTR) {
        failure = WriteFailure{WriteStep::Close, errno, file};
    }
    return failure;
}

// The old way: the new bytes over the old, then the file cut to their length. The game's
// files never shrink when they are saved, so even a write cut off half way leaves a file
// that is no shorter than before.
std::optional<WriteFailure> RewriteInPlace(const std::string& target,
                                           std::span<const uint8_t> bytes, bool regular) {
    // Without O_NONBLOCK a pipe nobody reads would hold the open for ever.
    const int handle = ::open(target.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (handle < 0) {
        return WriteFailure{WriteStep::Open, errno, target};
    }
    ::fcntl(handle, F_SETFL, ::fcntl(handle, F_GETFL) & ~O_NONBLOCK);
    return WriteSyncClose(handle, target, bytes, regular);
}

// A directory this program may write but not read (mode 0333) cannot be opened to be synced:
// the file is in place, and reaches the disk when the system writes the directory out. That is
// said once, and is no failed save.
void ReportUnsyncableDirectory(const std::string& directory) {
    static bool reported = false;
    if (!reported) {
        reported = true;
        char here[PATH_MAX];
        const bool current = directory == "." && ::getcwd(here, sizeof here) != nullptr;
        std::fprintf(stderr,
                     "palvek: the directory %s cannot be read, so its saves are not synced to the "
                     "disk (%s)\n",
                     current ? here : directory.c_str(), std::strerror(EACCES));
    }
}

std::optional<WriteFailure> SyncDirectory(const std::string& directory) {
    const int handle = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (handle < 0 && errno == EACCES) {
        ReportUnsyncableDirectory(directory);
        return std::nullopt;
    }
    if (handle < 0) {
        return WriteFailure{WriteStep::SyncDirectory, errno, directory};
    }
    std::optional<WriteFailure> failure;
    if (SyncFailed(handle)) {
        failure = WriteFailure{WriteStep::SyncDirectory, errno, directory};
    }
    ::close(handle);
    return failure;
}

bool IsPermissionError(int error) {
    return error == EACCES || error == EPERM;
}

// A disk too full for a new file may still take the new bytes over the old ones, as the game
// always wrote them: its files keep their size when they are saved, so no block is added.
bool FitsInPlace(const struct stat& old, size_t size, int error) {
    return (error == ENOSPC || error == EDQUOT) && static_cast<uintmax_t>(old.st_size) >= size;
}

}  // namespace

std::string FollowLinks(const std::string& path) {
    std::string current = path;
    for (int hop = 0; hop < kMaxLinks; ++hop) {
        struct stat st;
        if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            return current;
        }
        char target[PATH_MAX];
        const ssize_t length = ::readlink(current.c_str(), target, sizeof target);
        if (length <= 0 || static_cast<size_t>(length) >= sizeof target) {
            return current;
        }
        const std::string next(target, static_cast<size_t>(length));
        current = next.front() == '/' ? next : DirectoryOf(current) + "/" + next;
    }
    return current;
}

std::optional<WriteFailure> WriteFileSafely(const std::string& path,
                                            std::span<const uint8_t> bytes) {
    const std::string target = FollowLinks(path);
    struct stat old;
    const bool exists = ::stat(target.c_str(), &old) == 0;
    if (!exists && errno != ENOENT) {
        return WriteFailure{WriteStep::Open, errno, target};  // a link loop, a file as folder
    }
    if (exists && S_ISDIR(old.st_mode)) {
        return WriteFailure{WriteStep::Open, EISDIR, target};
    }
    if (exists && !S_ISREG(old.st_mode)) {
        return RewriteInPlace(target, bytes, false);
    }
    if (exists && ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) {
        return WriteFailure{WriteStep::Open, errno, target};
    }
    std::string temporary;
    const int handle = CreateTemporary(target, temporary);
    if (handle < 0) {
        const int error = errno;
        if (exists && (IsPermissionError(error) || FitsInPlace(old, bytes.size(), error))) {
            return RewriteInPlace(target, bytes, true);
        }
        return WriteFailure{WriteStep::Create, error, DirectoryOf(target)};
    }
    if (exists) {
        CarryOwnerAndMode(handle, old);
        CarryExtendedAttributes(target, handle);
    }
    if (auto failure = WriteSyncClose(handle, target, bytes, false)) {
        ::unlink(temporary.c_str());
        if (exists && FitsInPlace(old, bytes.size(), failure->error)) {
            return RewriteInPlace(target, bytes, true);
        }
        return failure;
    }
    if (std::rename(temporary.c_str(), target.c_str()) != 0) {
        const WriteFailure failure{WriteStep::Rename, errno, target};
        ::unlink(temporary.c_str());
        return failure;
    }
    return SyncDirectory(DirectoryOf(target));
}

int OpenDirectoryLock(const std::string& path) {
    return ::open(DirectoryOf(FollowLinks(path)).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

LockTry TryDirectoryLock(int handle) {
    if (::flock(handle, LOCK_EX | LOCK_NB) == 0) {
        return LockTry::Had;
    }
    return errno == EWOULDBLOCK || errno == EINTR ? LockTry::Busy : LockTry::Unsupported;
}

void CloseDirectoryLock(int handle) {
    ::close(handle);
}
