#include "platform/machine/dosfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/machine/clock.h"
#include "platform/machine/runtime_error.h"
#include "platform/machine/safe_write.h"

namespace {

constexpr mode_t kAnyWriteBit = S_IWUSR | S_IWGRP | S_IWOTH;
// What follows the part of a file the game writes is kept when the file is saved, as writing
// it in place kept it, but only in a file of a sensible size: a longer one is saved as that
// part alone.
constexpr size_t kLongestKeptFile = 64 * 1024;

// The DOS error nearest to an operating-system error when opening or creating a file.
int OpenErrorCode(int err) {
    switch (err) {
        case ENOENT:
        case ENOTDIR:
        case ENAMETOOLONG:
            return kErrorFileNotFound;
        case ENOSPC:
        case EDQUOT:
        case EFBIG:
            return kErrorDiskFull;
        case ENOMEM:
            return kErrorOutOfMemory;
        default:
            return kErrorAccessDenied;
    }
}

// What went wrong, in words; the system's own where access is denied for another reason than
// a read-only file or a directory (a link that leads in a circle, an input/output error).
std::string OpenErrorText(int code, int err) {
    switch (code) {
        case kErrorFileNotFound:
            return "was not found";
        case kErrorDiskFull:
            return "cannot be created: the disk is full";
        case kErrorOutOfMemory:
            return "cannot be opened: no memory left";
        default:
            if (err != EACCES && err != EPERM && err != EROFS && err != EISDIR && err != 0) {
                return std::string("cannot be opened: ") + std::strerror(err);
            }
            return "cannot be opened for writing: access denied (read-only or a directory)";
    }
}

// The DOS error nearest to a failed safe write: where the operating system names no cause
// that DOS knew, a failed open or rename denies access and a failed write finds no room.
int WriteErrorCode(const WriteFailure& failure) {
    switch (failure.error) {
        case ENOSPC:
        case EDQUOT:
        case EFBIG:
            return kErrorDiskFull;
        case ENOENT:
        case ENOTDIR:
        case ENAMETOOLONG:
            return kErrorFileNotFound;
        case ENOMEM:
            return kErrorOutOfMemory;
        case EACCES:
        case EPERM:
        case EROFS:
        case EISDIR:
        case ELOOP:
        case ETXTBSY:
        case EBUSY:
            return kErrorAccessDenied;
        default:
            return failure.step == WriteStep::Open || failure.step == WriteStep::Create ||
                           failure.step == WriteStep::Rename
                       ? kErrorAccessDenied
                       : kErrorDiskFull;
    }
}

// Root may write any file, but a DOS program may not write a file marked read-only: a file
// without any write permission bit counts as read-only for everyone.
bool IsReadOnly(const struct stat& st) {
    return (st.st_mode & kAnyWriteBit) == 0;
}

[[noreturn]] void FailOpen(const std::string& name, int code, int err = 0) {
    RunTimeError(code, name, OpenErrorText(code, err));
}

[[noreturn]] void FailNotRegular(const std::string& name) {
    RunTimeError(kErrorAccessDenied, name,
                 "cannot be opened: it is not a regular file (a pipe, a device or a directory)");
}

// Opened without waiting, so that a pipe of the name cannot hold the program, and refused at
// once unless it is a regular file that the program may write.
int OpenExisting(const std::string& name) {
    const int handle = ::open(name.c_str(), O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (handle < 0) {
        FailOpen(name, errno == EISDIR ? kErrorAccessDenied : OpenErrorCode(errno), errno);
    }
    struct stat st;
    if (::fstat(handle, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(handle);
        FailNotRegular(name);
    }
    if (IsReadOnly(st)) {
        ::close(handle);
        FailOpen(name, kErrorAccessDenied);
    }
    ::fcntl(handle, F_SETFL, ::fcntl(handle, F_GETFL) & ~O_NONBLOCK);
    return handle;
}

// A failed read or write ends the run, but the handle is released first, so that a run that
// goes on in the same process (the tests, the fuzzers) does not run out of handles.
[[noreturn]] void FailTransfer(DosFile& file, int code, const std::string& what) {
    ::close(file.handle);
    file.handle = -1;
    RunTimeError(code, file.name, what);
}

// Up to count bytes from the handle's position; fewer only at the end of the file.
ssize_t ReadUpTo(int handle, uint8_t* out, size_t count) {
    size_t done = 0;
    while (done < count) {
        const ssize_t n = ::read(handle, out + done, count - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return -1;
        }
        if (n == 0) {
            break;
        }
        done += static_cast<size_t>(n);
    }
    return static_cast<ssize_t>(done);
}

// The whole file, or its first limit + 1 bytes when it is longer than limit.
std::vector<uint8_t> ReadToEnd(DosFile& file, size_t limit) {
    std::vector<uint8_t> bytes;
    struct stat st;
    if (::fstat(file.handle, &st) == 0) {
        bytes.reserve(std::min(static_cast<size_t>(st.st_size), limit + 1));
    }
    uint8_t chunk[4096];
    while (bytes.size() <= limit) {
        const ssize_t n =
            ReadUpTo(file.handle, chunk, std::min(sizeof chunk, limit + 1 - bytes.size()));
        if (n < 0) {
            FailTransfer(file, kErrorReadPastEnd,
                         std::string("could not be read: ") + std::strerror(errno));
        }
        if (n == 0) {
            break;
        }
        bytes.insert(bytes.end(), chunk, chunk + n);
    }
    return bytes;
}

// Names the file a link leads to, so that a failure points where the player must look.
std::string ThroughLink(const std::string& name) {
    const std::string target = FollowLinks(name);
    return target == name ? "" : " (the file it links to, " + target + ")";
}

void WriteWholeFile(const std::string& name, const uint8_t* bytes, size_t count) {
    const auto failure = WriteFileSafely(name, {bytes, count});
    if (failure) {
        RunTimeError(WriteErrorCode(*failure), name,
                     DescribeWriteFailure(*failure) + ThroughLink(name));
    }
}

}  // namespace

int FindDirectoryEntry(const std::string& name) {
    NotePlatformCall();
    struct stat st;
    if (::lstat(name.c_str(), &st) == 0) {
        return 0;
    }
    if (errno == ENOENT || errno == ENOTDIR) {
        return kDosNoMoreFiles;
    }
    return OpenErrorCode(errno);
}

void ResetFile(DosFile& file, const std::string& name, int32_t recordSize) {
    NotePlatformCall();
    file.handle = OpenExisting(name);
    file.name = name;
    file.recordSize = recordSize < 1 ? 1 : recordSize;
}

void ReadRecords(DosFile& file, void* buffer, int32_t count) {
    NotePlatformCall();
    const size_t total = static_cast<size_t>(count) * static_cast<size_t>(file.recordSize);
    const ssize_t n = ReadUpTo(file.handle, static_cast<uint8_t*>(buffer), total);
    if (n < 0) {
        FailTransfer(file, kErrorReadPastEnd,
                     std::string("could not be read: ") + std::strerror(errno));
    }
    if (static_cast<size_t>(n) < total) {
        FailTransfer(file, kErrorReadPastEnd, "is shorter than expected");
    }
}

void CloseFile(DosFile& file) {
    NotePlatformCall();
    if (file.handle < 0) {
        return;
    }
    const int result = ::close(file.handle);
    file.handle = -1;
    if (result != 0 && errno != EINTR) {
        RunTimeError(kErrorDiskFull, file.name,
                     std::string("could not be closed: ") + std::strerror(errno));
    }
}

bool ReadFileIfWhole(const std::string& name, void* buffer, int32_t count) {
    NotePlatformCall();
    const int handle = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (handle < 0) {
        return false;
    }
    struct stat st;
    const bool regular = ::fstat(handle, &st) == 0 && S_ISREG(st.st_mode);
    const bool whole =
        regular && ReadUpTo(handle, static_cast<uint8_t*>(buffer), static_cast<size_t>(count)) ==
                       static_cast<ssize_t>(count);
    ::close(handle);
    return whole;
}

void ReplaceFile(const std::string& name, const void* bytes, int32_t count) {
    NotePlatformCall();
    struct stat st;
    if (::stat(name.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode) || IsReadOnly(st)) {
            FailOpen(name, kErrorAccessDenied);
        }
        if (!S_ISREG(st.st_mode)) {
            FailNotRegular(name);
        }
    }
    WriteWholeFile(name, static_cast<const uint8_t*>(bytes), static_cast<size_t>(count));
}

void OverwriteFileStart(const std::string& name, const void* bytes, int32_t count) {
    NotePlatformCall();
    DosFile file;
    file.handle = OpenExisting(name);
    file.name = name;
    std::vector<uint8_t> content = ReadToEnd(file, kLongestKeptFile);
    CloseFile(file);
    if (content.size() > kLongestKeptFile) {
        std::fprintf(stderr, "palvek: %s is larger than %zu bytes; only its first %d are kept\n",
                     name.c_str(), kLongestKeptFile, count);
        content.clear();
    }
    if (content.size() < static_cast<size_t>(count)) {
        content.resize(static_cast<size_t>(count));
    }
    std::memcpy(content.data(), bytes, static_cast<size_t>(count));
    WriteWholeFile(name, content.data(), content.size());
}
