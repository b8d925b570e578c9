#include "platform/machine/host_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

namespace {

constexpr mode_t kAnyWriteBit = S_IWUSR | S_IWGRP | S_IWOTH;

// Root may write any file, but a DOS program may not write a file marked read-only: a file
// without any write permission bit counts as read-only for everyone.
HostEntry EntryOf(const struct stat& st) {
    HostEntry entry;
    entry.regular = S_ISREG(st.st_mode);
    entry.directory = S_ISDIR(st.st_mode);
    entry.readOnly = (st.st_mode & kAnyWriteBit) == 0;
    entry.size = entry.regular ? static_cast<uint64_t>(st.st_size) : 0;
    return entry;
}

}  // namespace

int LookAtEntry(const std::string& name, bool followLinks, HostEntry& entry) {
    struct stat st;
    if ((followLinks ? ::stat(name.c_str(), &st) : ::lstat(name.c_str(), &st)) != 0) {
        return errno;
    }
    entry = EntryOf(st);
    return 0;
}

// O_NONBLOCK keeps a pipe nobody writes from holding the open; it is taken off again, so that
// reads wait as reads of a file do.
int OpenEntry(const std::string& name, bool forWriting, HostEntry& entry, int& error,
              bool followLinks) {
    const int handle =
        ::open(name.c_str(), (forWriting ? O_RDWR : O_RDONLY) | O_NONBLOCK | O_NOCTTY | O_CLOEXEC |
                                 (followLinks ? 0 : O_NOFOLLOW));
    if (handle < 0) {
        error = errno;
        return -1;
    }
    struct stat st;
    if (::fstat(handle, &st) != 0) {
        error = errno;
        ::close(handle);
        return -1;
    }
    entry = EntryOf(st);
    ::fcntl(handle, F_SETFL, ::fcntl(handle, F_GETFL) & ~O_NONBLOCK);
    return handle;
}

int64_t ReadUpTo(int handle, void* buffer, size_t count, int& error) {
    auto* out = static_cast<uint8_t*>(buffer);
    size_t done = 0;
    while (done < count) {
        const ssize_t n = ::read(handle, out + done, count - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            error = errno;
            return -1;
        }
        if (n == 0) {
            break;
        }
        done += static_cast<size_t>(n);
    }
    return static_cast<int64_t>(done);
}

// After EINTR the descriptor is closed all the same (Linux), so it is no failure.
int CloseEntry(int handle) {
    return ::close(handle) != 0 && errno != EINTR ? errno : 0;
}

std::string ProgramFile() {
    char name[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", name, sizeof name);
    return length <= 0 || static_cast<size_t>(length) >= sizeof name
               ? std::string()
               : std::string(name, static_cast<size_t>(length));
}

bool IsNoRoomError(int error) {
    return error == ENOSPC || error == EDQUOT || error == EFBIG;
}

std::string DescribeSystemError(int error) {
    switch (error) {
        case ENOSPC:
        case EFBIG:
            return "the disk is full";
        case EDQUOT:
            return "the disk quota is used up";
        default:
            return std::strerror(error);
    }
}
