#include "platform/machine/dosfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/machine/clock.h"
#include "platform/machine/runtime_error.h"

namespace {

constexpr mode_t kAnyWriteBit = S_IWUSR | S_IWGRP | S_IWOTH;
constexpr mode_t kNewFileMode = 0666;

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

std::string OpenErrorText(int code) {
    switch (code) {
        case kErrorFileNotFound:
            return "was not found";
        case kErrorDiskFull:
            return "cannot be created: the disk is full";
        case kErrorOutOfMemory:
            return "cannot be opened: no memory left";
        default:
            return "cannot be opened for writing: access denied (read-only or a directory)";
    }
}

bool IsDiskFull(int err) {
    return err == ENOSPC || err == EDQUOT || err == EFBIG;
}

// Root may write any file, but a DOS program may not write a file marked read-only: a file
// without any write permission bit counts as read-only for everyone.
bool IsReadOnly(const struct stat& st) {
    return (st.st_mode & kAnyWriteBit) == 0;
}

[[noreturn]] void FailOpen(const std::string& name, int code) {
    RunTimeError(code, name, OpenErrorText(code));
}

void OpenChecked(DosFile& file, const std::string& name, int32_t recordSize, int flags) {
    NotePlatformCall();
    struct stat st;
    const bool exists = ::stat(name.c_str(), &st) == 0;
    if (exists && (S_ISDIR(st.st_mode) || IsReadOnly(st))) {
        FailOpen(name, kErrorAccessDenied);
    }
    if (!exists && (flags & O_CREAT) == 0) {
        FailOpen(name, OpenErrorCode(errno));
    }
    const int handle = ::open(name.c_str(), flags | O_CLOEXEC, kNewFileMode);
    if (handle < 0) {
        FailOpen(name, OpenErrorCode(errno));
    }
    file.handle = handle;
    file.name = name;
    file.recordSize = recordSize < 1 ? 1 : recordSize;
}

// A failed read or write ends the run, but the handle is released first, so that a run that
// goes on in the same process (the tests, the fuzzers) does not run out of handles.
[[noreturn]] void FailTransfer(DosFile& file, int code, const std::string& what) {
    ::close(file.handle);
    file.handle = -1;
    RunTimeError(code, file.name, what);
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
    OpenChecked(file, name, recordSize, O_RDWR);
}

void RewriteFile(DosFile& file, const std::string& name, int32_t recordSize) {
    OpenChecked(file, name, recordSize, O_RDWR | O_CREAT | O_TRUNC);
}

void ReadRecords(DosFile& file, void* buffer, int32_t count) {
    NotePlatformCall();
    const size_t total = static_cast<size_t>(count) * static_cast<size_t>(file.recordSize);
    auto* out = static_cast<uint8_t*>(buffer);
    size_t done = 0;
    while (done < total) {
        const ssize_t n = ::read(file.handle, out + done, total - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            FailTransfer(file, kErrorReadPastEnd,
                         std::string("could not be read: ") + std::strerror(errno));
        }
        if (n == 0) {
            FailTransfer(file, kErrorReadPastEnd, "is shorter than expected");
        }
        done += static_cast<size_t>(n);
    }
}

void WriteRecords(DosFile& file, const void* buffer, int32_t count) {
    NotePlatformCall();
    const size_t total = static_cast<size_t>(count) * static_cast<size_t>(file.recordSize);
    const auto* in = static_cast<const uint8_t*>(buffer);
    size_t done = 0;
    while (done < total) {
        const ssize_t n = ::write(file.handle, in + done, total - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0 && !IsDiskFull(errno)) {
            FailTransfer(file, kErrorDiskFull,
                         std::string("could not be written: ") + std::strerror(errno));
        }
        if (n <= 0) {
            FailTransfer(file, kErrorDiskFull, "could not be written: the disk is full");
        }
        done += static_cast<size_t>(n);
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

void RenameFile(const std::string& from, const std::string& to) {
    NotePlatformCall();
    if (std::rename(from.c_str(), to.c_str()) != 0) {
        RunTimeError(kErrorAccessDenied, to,
                     std::string("could not be replaced: ") + std::strerror(errno));
    }
}

void ReplaceFile(const std::string& name, const void* bytes, int32_t count) {
    NotePlatformCall();
    struct stat st;
    if (::stat(name.c_str(), &st) == 0 && (S_ISDIR(st.st_mode) || IsReadOnly(st))) {
        FailOpen(name, kErrorAccessDenied);
    }
    const std::string temporary = name + ".new";
    const int handle =
        ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, kNewFileMode);
    if (handle < 0) {
        FailOpen(name, OpenErrorCode(errno));
    }
    const auto* in = static_cast<const uint8_t*>(bytes);
    size_t done = 0;
    int failure = 0;
    while (done < static_cast<size_t>(count) && failure == 0) {
        const ssize_t n = ::write(handle, in + done, static_cast<size_t>(count) - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        failure = n > 0 ? 0 : (n < 0 ? errno : ENOSPC);
        done += n > 0 ? static_cast<size_t>(n) : 0;
    }
    if (failure == 0 && ::fsync(handle) != 0) {
        failure = errno;
    }
    if (::close(handle) != 0 && failure == 0) {
        failure = errno;
    }
    if (failure == 0 && std::rename(temporary.c_str(), name.c_str()) != 0) {
        const int err = errno;
        ::unlink(temporary.c_str());
        RunTimeError(kErrorAccessDenied, name,
                     std::string("could not be replaced: ") + std::strerror(err));
    }
    if (failure != 0) {
        ::unlink(temporary.c_str());
        RunTimeError(kErrorDiskFull, name,
                     IsDiskFull(failure)
                         ? "could not be written: the disk is full"
                         : std::string("could not be written: ") + std::strerror(failure));
    }
}
