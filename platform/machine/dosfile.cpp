#include "platform/machine/dosfile.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/machine/clock.h"
#include "platform/machine/host_files.h"
#include "platform/machine/runtime_error.h"
#include "platform/machine/safe_write.h"

namespace {

// What follows the part of a file the game writes is kept when the file is saved, as writing
// it in place kept it, but only in a file of a sensible size: a longer one is saved as that
// part alone.
constexpr size_t kLongestKeptFile = 64 * 1024;

// The DOS error nearest to an operating-system error when opening or creating a file.
int OpenErrorCode(int err) {
    if (IsNoRoomError(err)) {
        return kErrorDiskFull;
    }
    switch (err) {
        case ENOENT:
        case ENOTDIR:
        case ENAMETOOLONG:
            return kErrorFileNotFound;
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
                return "cannot be opened: " + DescribeSystemError(err);
            }
            return "cannot be opened for writing: access denied (read-only or a directory)";
    }
}

// The DOS error nearest to a failed safe write: where the operating system names no cause
// that DOS knew, a failed open or rename denies access and a failed write finds no room.
int WriteErrorCode(const WriteFailure& failure) {
    if (IsNoRoomError(failure.error)) {
        return kErrorDiskFull;
    }
    switch (failure.error) {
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

[[noreturn]] void FailOpen(const std::string& name, int code, int err = 0) {
    RunTimeError(code, name, OpenErrorText(code, err));
}

[[noreturn]] void FailNotRegular(const std::string& name) {
    RunTimeError(kErrorAccessDenied, name,
                 "cannot be opened: it is not a regular file (a pipe, a device or a directory)");
}

// Refused at once unless it is a regular file that the program may write; a pipe of the name
// cannot hold the program.
int OpenExisting(const std::string& name, HostEntry& entry) {
    int error = 0;
    const int handle = OpenEntry(name, true, entry, error);
    if (handle < 0) {
        FailOpen(name, error == EISDIR ? kErrorAccessDenied : OpenErrorCode(error), error);
    }
    if (!entry.regular) {
        CloseEntry(handle);
        FailNotRegular(name);
    }
    if (entry.readOnly) {
        CloseEntry(handle);
        FailOpen(name, kErrorAccessDenied);
    }
    return handle;
}

// A failed read or write ends the run, but the handle is released first, so that a run that
// goes on in the same process (the tests, the fuzzers) does not run out of handles.
[[noreturn]] void FailTransfer(DosFile& file, int code, const std::string& what) {
    CloseEntry(file.handle);
    file.handle = -1;
    RunTimeError(code, file.name, what);
}

[[noreturn]] void FailRead(DosFile& file, int error) {
    FailTransfer(file, kErrorReadPastEnd, "could not be read: " + DescribeSystemError(error));
}

// The whole file, or its first limit + 1 bytes when it is longer than limit.
std::vector<uint8_t> ReadToEnd(DosFile& file, uint64_t size, size_t limit) {
    std::vector<uint8_t> bytes;
    bytes.reserve(std::min(static_cast<size_t>(size), limit + 1));
    uint8_t chunk[4096];
    while (bytes.size() <= limit) {
        int error = 0;
        const int64_t n =
            ReadUpTo(file.handle, chunk, std::min(sizeof chunk, limit + 1 - bytes.size()), error);
        if (n < 0) {
            FailRead(file, error);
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
    HostEntry entry;
    const int error = LookAtEntry(name, false, entry);
    if (error == 0) {
        return 0;
    }
    if (error == ENOENT || error == ENOTDIR) {
        return kDosNoMoreFiles;
    }
    return OpenErrorCode(error);
}

void ResetFile(DosFile& file, const std::string& name, int32_t recordSize) {
    NotePlatformCall();
    HostEntry entry;
    file.handle = OpenExisting(name, entry);
    file.name = name;
    file.recordSize = recordSize < 1 ? 1 : recordSize;
}

void ReadRecords(DosFile& file, void* buffer, int32_t count) {
    NotePlatformCall();
    const size_t total = static_cast<size_t>(count) * static_cast<size_t>(file.recordSize);
    int error = 0;
    const int64_t n = ReadUpTo(file.handle, buffer, total, error);
    if (n < 0) {
        FailRead(file, error);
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
    const int error = CloseEntry(file.handle);
    file.handle = -1;
    if (error != 0) {
        RunTimeError(kErrorDiskFull, file.name,
                     "could not be closed: " + DescribeSystemError(error));
    }
}

bool ReadFileIfWhole(const std::string& name, void* buffer, int32_t count) {
    NotePlatformCall();
    HostEntry entry;
    int error = 0;
    const int handle = OpenEntry(name, false, entry, error);
    if (handle < 0) {
        return false;
    }
    const bool whole = entry.regular && ReadUpTo(handle, buffer, static_cast<size_t>(count),
                                                 error) == static_cast<int64_t>(count);
    CloseEntry(handle);
    return whole;
}

void ReplaceFile(const std::string& name, const void* bytes, int32_t count) {
    NotePlatformCall();
    HostEntry entry;
    if (LookAtEntry(name, true, entry) == 0) {
        if (entry.directory || entry.readOnly) {
            FailOpen(name, kErrorAccessDenied);
        }
        if (!entry.regular) {
            FailNotRegular(name);
        }
    }
    WriteWholeFile(name, static_cast<const uint8_t*>(bytes), static_cast<size_t>(count));
}

void OverwriteFileStart(const std::string& name, const void* bytes, int32_t count) {
    NotePlatformCall();
    DosFile file;
    HostEntry entry;
    file.handle = OpenExisting(name, entry);
    file.name = name;
    std::vector<uint8_t> content = ReadToEnd(file, entry.size, kLongestKeptFile);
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
