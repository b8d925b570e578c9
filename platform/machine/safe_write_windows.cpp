#include "platform/machine/safe_write.h"

#include <aclapi.h>
#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <cerrno>
#include <random>

#include "platform/machine/host_files.h"
#include "platform/machine/host_windows.h"

namespace {

constexpr int kNameTries = 100;
constexpr int kSuffixLength = 6;
// Room for the dot before and the suffix after the target's name within the longest name
// (255 UTF-16 units; a byte of UTF-8 is never less than one of them).
constexpr size_t kLongestBase = 255 - 2 - kSuffixLength;
constexpr char kNameCharacters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
// A virus scanner, the search indexer or another game reading the file holds it open for a
// moment, and Windows refuses to replace a file that is open: the replace is tried again for
// half a second before it counts as failed.
constexpr int kReplaceTries = 10;
constexpr DWORD kReplacePauseMs = 50;
// A folder cannot be locked on Windows; a hidden file in it is, for every game that shares it.
constexpr char kLockFileName[] = "PALVEK.LCK";
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// WriteFile takes a DWORD.
constexpr size_t kLargestWrite = 1 << 30;

// The target's folder as a prefix of its name: "C:\Games\", "C:" or "" for the current folder.
std::string FolderPrefix(const std::string& path) {
    const size_t end = path.find_last_of("\\/:");
    return end == std::string::npos ? std::string() : path.substr(0, end + 1);
}

// The folder for a message: without the separator at its end unless it is a root.
std::string FolderOf(const std::string& path) {
    std::string folder = FolderPrefix(path);
    if (folder.empty()) {
        return ".";
    }
    if (folder.size() > 1 && folder.back() != ':' && folder[folder.size() - 2] != ':') {
        folder.pop_back();
    }
    return folder;
}

// A hidden name beside the target, such as ".PALVEK.TOP.k3Xw9q" (and the hidden attribute).
std::string TemporaryName(const std::string& target) {
    static std::random_device source;
    std::uniform_int_distribution<size_t> pick(0, sizeof kNameCharacters - 2);
    const std::string prefix = FolderPrefix(target);
    std::string name = prefix + "." + target.substr(prefix.size()).substr(0, kLongestBase) + ".";
    for (int i = 0; i < kSuffixLength; ++i) {
        name += kNameCharacters[pick(source)];
    }
    return name;
}

HANDLE CreateTemporary(const std::string& target, std::string& name) {
    for (int i = 0; i < kNameTries; ++i) {
        name = TemporaryName(target);
        const HANDLE handle = CreateFileW(WideName(name).c_str(), GENERIC_WRITE | WRITE_DAC, 0,
                                          nullptr, CREATE_NEW, FILE_ATTRIBUTE_HIDDEN, nullptr);
        if (handle != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_EXISTS) {
            return handle;
        }
    }
    SetLastError(ERROR_FILE_EXISTS);
    return INVALID_HANDLE_VALUE;
}

// 0, or the error that stopped the write; a write that takes nothing is a full disk.
int WriteAll(HANDLE handle, std::span<const uint8_t> bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        DWORD n = 0;
        const DWORD ask = static_cast<DWORD>(std::min(bytes.size() - done, kLargestWrite));
        if (!WriteFile(handle, bytes.data() + done, ask, &n, nullptr)) {
            return LastErrno();
        }
        if (n == 0) {
            return ENOSPC;
        }
        done += n;
    }
    return 0;
}

// Devices and pipes cannot be flushed, and need not be.
bool FlushFailed(HANDLE handle) {
    return !FlushFileBuffers(handle) && GetFileType(handle) == FILE_TYPE_DISK;
}

std::optional<WriteFailure> WriteFlushClose(HANDLE handle, const std::string& file,
                                            std::span<const uint8_t> bytes, bool cut) {
    std::optional<WriteFailure> failure;
    if (const int error = WriteAll(handle, bytes); error != 0) {
        failure = WriteFailure{WriteStep::Write, error, file};
    } else if (cut && !SetEndOfFile(handle)) {
        failure = WriteFailure{WriteStep::Write, LastErrno(), file};
    } else if (FlushFailed(handle)) {
        failure = WriteFailure{WriteStep::Sync, LastErrno(), file};
    }
    if (!CloseHandle(handle) && !failure) {
        failure = WriteFailure{WriteStep::Close, LastErrno(), file};
    }
    return failure;
}

// The old way: the new bytes over the old, then the file cut to their length.
std::optional<WriteFailure> RewriteInPlace(const std::string& target,
                                           std::span<const uint8_t> bytes, bool regular) {
    const HANDLE handle = CreateFileW(WideName(target).c_str(), GENERIC_WRITE, kShareAll, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return WriteFailure{WriteStep::Open, LastErrno(), target};
    }
    return WriteFlushClose(handle, target, bytes, regular);
}

// The new file takes the place of the old one, so it takes the old one's attributes (hidden,
// system, archive) and the entries of its access list that the player gave it rather than it
// inherited, whether it inherits any at all; the owner stays this program's user.
void CarryAttributesAndAccess(HANDLE handle, const std::string& target) {
    const std::wstring name = WideName(target);
    FILE_BASIC_INFO basic = {};
    const DWORD attributes = GetFileAttributesW(name.c_str());
    basic.FileAttributes = attributes == INVALID_FILE_ATTRIBUTES || attributes == 0
                               ? FILE_ATTRIBUTE_NORMAL
                               : attributes & ~FILE_ATTRIBUTE_READONLY;
    SetFileInformationByHandle(handle, FileBasicInfo, &basic, sizeof basic);
    PACL access = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetNamedSecurityInfoW(name.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                              nullptr, &access, nullptr, &descriptor) != ERROR_SUCCESS) {
        return;
    }
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    GetSecurityDescriptorControl(descriptor, &control, &revision);
    const SECURITY_INFORMATION inheritance = (control & SE_DACL_PROTECTED) != 0
                                                 ? PROTECTED_DACL_SECURITY_INFORMATION
                                                 : UNPROTECTED_DACL_SECURITY_INFORMATION;
    // Entries marked inherited are dropped and inherited afresh from the folder.
    SetSecurityInfo(handle, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION | inheritance, nullptr,
                    nullptr, access, nullptr);
    LocalFree(descriptor);
}

// The new file without the hidden attribute its temporary name had.
void ShowNewFile(HANDLE handle) {
    FILE_BASIC_INFO basic = {};
    basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
    SetFileInformationByHandle(handle, FileBasicInfo, &basic, sizeof basic);
}

bool IsPassingRefusal(DWORD error) {
    return error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION ||
           error == ERROR_LOCK_VIOLATION;
}

// Renamed over the target in one step that is on the disk when it returns, as the rename and
// the sync of the directory are on Linux.
DWORD MoveOver(const std::string& temporary, const std::string& target) {
    const std::wstring from = WideName(temporary);
    const std::wstring to = WideName(target);
    for (int attempt = 1;; ++attempt) {
        if (MoveFileExW(from.c_str(), to.c_str(),
                        MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
            return ERROR_SUCCESS;
        }
        const DWORD error = GetLastError();
        if (!IsPassingRefusal(error) || attempt == kReplaceTries) {
            return error;
        }
        Sleep(kReplacePauseMs);
    }
}

bool MayWrite(const std::string& target) {
    const HANDLE handle = CreateFileW(WideName(target).c_str(), GENERIC_WRITE, kShareAll, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return GetLastError() != ERROR_ACCESS_DENIED;
    }
    CloseHandle(handle);
    return true;
}

}  // namespace

// Symbolic links need a privilege on Windows that players seldom have, and the C++ library of
// mingw-w64 does not read them: a name is taken as it is, and a save over a link replaces the
// link.
std::string FollowLinks(const std::string& path) {
    return path;
}

std::optional<WriteFailure> WriteFileSafely(const std::string& path,
                                            std::span<const uint8_t> bytes) {
    const std::string& target = path;
    HostEntry old;
    const int lookError = LookAtEntry(target, true, old);
    const bool exists = lookError == 0;
    if (!exists && lookError != ENOENT) {
        return WriteFailure{WriteStep::Open, lookError, target};
    }
    if (exists && old.directory) {
        return WriteFailure{WriteStep::Open, EISDIR, target};
    }
    if (exists && !old.regular) {
        return RewriteInPlace(target, bytes, false);
    }
    if (exists && (old.readOnly || !MayWrite(target))) {
        return WriteFailure{WriteStep::Open, EACCES, target};
    }
    std::string temporary;
    const HANDLE handle = CreateTemporary(target, temporary);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        if (exists && error == ERROR_ACCESS_DENIED) {
            return RewriteInPlace(target, bytes, true);
        }
        return WriteFailure{WriteStep::Create, ErrnoOf(error), FolderOf(target)};
    }
    if (exists) {
        CarryAttributesAndAccess(handle, target);
    } else {
        ShowNewFile(handle);
    }
    std::optional<WriteFailure> failure = WriteFlushClose(handle, target, bytes, false);
    if (!failure) {
        if (const DWORD error = MoveOver(temporary, target); error != ERROR_SUCCESS) {
            failure = WriteFailure{WriteStep::Rename, ErrnoOf(error), target};
        }
    }
    if (failure) {
        DeleteFileW(WideName(temporary).c_str());
    }
    return failure;
}

int OpenDirectoryLock(const std::string& path) {
    const std::string name = FolderPrefix(path) + kLockFileName;
    const HANDLE file = CreateFileW(WideName(name).c_str(), GENERIC_READ | GENERIC_WRITE, kShareAll,
                                    nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_HIDDEN, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return -1;  // a folder that takes no new file: the holder goes on alone
    }
    const int handle = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_BINARY);
    if (handle < 0) {
        CloseHandle(file);
    }
    return handle;
}

LockTry TryDirectoryLock(int handle) {
    OVERLAPPED first = {};
    if (LockFileEx(reinterpret_cast<HANDLE>(_get_osfhandle(handle)),
                   LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &first)) {
        return LockTry::Had;
    }
    return GetLastError() == ERROR_LOCK_VIOLATION ? LockTry::Busy : LockTry::Unsupported;
}

// Closing the handle gives the lock up.
void CloseDirectoryLock(int handle) {
    _close(handle);
}
