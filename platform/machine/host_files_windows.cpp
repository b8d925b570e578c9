#include "platform/machine/host_files.h"

#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/machine/host_windows.h"

namespace {

// Others may read, write, rename and delete a file this program has open, as on Linux.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// ReadFile takes a DWORD.
constexpr size_t kLargestRead = 1 << 30;

// Devices (NUL, CON) and pipes are no disk files; a directory opens only with backup semantics.
HostEntry EntryOf(HANDLE handle) {
    HostEntry entry;
    BY_HANDLE_FILE_INFORMATION info;
    if (GetFileType(handle) != FILE_TYPE_DISK || !GetFileInformationByHandle(handle, &info)) {
        return entry;
    }
    entry.directory = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    const bool link = (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    entry.regular = !entry.directory && !link;
    // A folder's read-only attribute only marks a customised folder in Explorer.
    entry.readOnly = !entry.directory && (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0;
    entry.size = entry.regular ? (uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow : 0;
    return entry;
}

bool IsLink(HANDLE handle) {
    BY_HANDLE_FILE_INFORMATION info;
    return GetFileInformationByHandle(handle, &info) &&
           (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

HANDLE Open(const std::string& name, DWORD access, DWORD flags) {
    return CreateFileW(WideName(name).c_str(), access, kShareAll, nullptr, OPEN_EXISTING,
                       flags | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

}  // namespace

int LookAtEntry(const std::string& name, bool followLinks, HostEntry& entry) {
    const HANDLE handle = Open(name, 0, followLinks ? 0 : FILE_FLAG_OPEN_REPARSE_POINT);
    if (handle == INVALID_HANDLE_VALUE) {
        return LastErrno();
    }
    entry = EntryOf(handle);
    CloseHandle(handle);
    return 0;
}

// The handle is the C library's, so that the DOS files keep one kind of handle on every
// system; its bytes pass unchanged (the library's text mode is not used).
int OpenEntry(const std::string& name, bool forWriting, HostEntry& entry, int& error,
              bool followLinks) {
    const HANDLE handle =
        Open(name, GENERIC_READ | (forWriting ? GENERIC_WRITE : 0),
             FILE_ATTRIBUTE_NORMAL | (followLinks ? 0 : FILE_FLAG_OPEN_REPARSE_POINT));
    if (handle == INVALID_HANDLE_VALUE) {
        error = LastErrno();
        return -1;
    }
    entry = EntryOf(handle);
    if (!followLinks && IsLink(handle)) {
        CloseHandle(handle);
        error = ELOOP;
        return -1;
    }
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle),
                                   _O_BINARY | (forWriting ? 0 : _O_RDONLY));
    if (fd < 0) {
        error = EMFILE;
        CloseHandle(handle);
    }
    return fd;
}

int64_t ReadUpTo(int handle, void* buffer, size_t count, int& error) {
    const auto file = reinterpret_cast<HANDLE>(_get_osfhandle(handle));
    auto* out = static_cast<uint8_t*>(buffer);
    size_t done = 0;
    while (done < count) {
        DWORD n = 0;
        const DWORD ask = static_cast<DWORD>(std::min(count - done, kLargestRead));
        if (!ReadFile(file, out + done, ask, &n, nullptr)) {
            const DWORD failure = GetLastError();
            if (failure == ERROR_HANDLE_EOF || failure == ERROR_BROKEN_PIPE) {
                break;
            }
            error = ErrnoOf(failure);
            return -1;
        }
        if (n == 0) {
            break;
        }
        done += n;
    }
    return static_cast<int64_t>(done);
}

int CloseEntry(int handle) {
    return _close(handle) != 0 ? errno : 0;
}

// The buffer grows until the whole name fits (a name may be longer than MAX_PATH).
std::string ProgramFile() {
    std::wstring name(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
        if (length == 0) {
            return {};
        }
        if (length < name.size()) {
            name.resize(length);
            return Utf8Name(name);
        }
        name.resize(name.size() * 2);
    }
}

bool IsNoRoomError(int error) {
    return error == ENOSPC || error == EFBIG;
}

std::string DescribeSystemError(int error) {
    return IsNoRoomError(error) ? "the disk is full" : std::strerror(error);
}
