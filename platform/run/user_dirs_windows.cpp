#include "platform/run/user_dirs.h"

#include <shlobj.h>
#include <windows.h>

#include <cwchar>
#include <string>

#include "platform/machine/host_windows.h"
#include "platform/machine/utf8_path.h"

namespace fs = std::filesystem;

namespace {

constexpr const wchar_t kGameFolder[] = L"PALVEK";
constexpr const wchar_t kWriteProbe[] = L".PALVEK-may-write-";

// The roaming application data in the player's profile, %APPDATA%: as the shell names it, or
// the variable where the shell cannot say.
fs::path ApplicationData() {
    fs::path folder;
    PWSTR known = nullptr;
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_RoamingAppData, KF_FLAG_CREATE, nullptr, &known))) {
        folder = known;
    }
    CoTaskMemFree(known);
    if (folder.empty()) {
        const wchar_t* variable = _wgetenv(L"APPDATA");
        folder = variable != nullptr ? fs::path(variable) : fs::path();
    }
    return folder.is_absolute() ? folder : fs::path();
}

fs::path GameFolder() {
    const fs::path data = ApplicationData();
    return data.empty() ? data : data / kGameFolder;
}

std::string SystemError(const fs::path& path, DWORD error) {
    return Utf8Of(path) + ": " + WindowsErrorText(error);
}

std::optional<std::string> MakeEveryDirectory(const fs::path& dir) {
    std::error_code error;
    fs::create_directories(dir, error);
    if (error) {
        return Utf8Of(dir) + ": " + error.message();
    }
    return std::nullopt;
}

}  // namespace

fs::path UserConfigHome() {
    return ApplicationData();
}

fs::path UserDataHome() {
    return ApplicationData();
}

// One folder for both, where a Windows player looks for a game's files.
fs::path PortDirectory() {
    return GameFolder();
}

fs::path PlayersGameDirectory() {
    return GameFolder();
}

// A file made and at once deleted tells, where the folder's attributes do not: C:\Program Files
// takes no new file from a player without being marked read-only.
bool KeepsFilesInInstallation(const fs::path& dir) {
    const std::wstring probe =
        (dir / kWriteProbe).wstring() + std::to_wstring(GetCurrentProcessId());
    const HANDLE file = CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_TEMPORARY, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return GetLastError() == ERROR_FILE_EXISTS;
    }
    CloseHandle(file);
    DeleteFileW(probe.c_str());
    return true;
}

// The player's profile is the player's alone: Windows lets no other user (but administrators)
// into it, so what is left to check is that the name is a folder.
std::optional<std::string> UnfitPrivateDirectory(const fs::path& dir) {
    const DWORD attributes = GetFileAttributesW(dir.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        return SystemError(dir, GetLastError());
    }
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        return Utf8Of(dir) + " is not a directory";
    }
    return std::nullopt;
}

std::optional<std::string> MakePrivateDirectory(const fs::path& dir) {
    if (auto failed = MakeEveryDirectory(dir)) {
        return failed;
    }
    return UnfitPrivateDirectory(dir);
}

std::optional<std::string> EnterPrivateDirectory(const fs::path& dir) {
    if (auto unfit = MakePrivateDirectory(dir)) {
        return unfit;
    }
    if (!SetCurrentDirectoryW(dir.c_str())) {
        return SystemError(dir, GetLastError());
    }
    return std::nullopt;
}
