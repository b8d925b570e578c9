#include "platform/run/console.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/machine/host_windows.h"

namespace {

constexpr size_t kLargestMessage = 16 * 1024;
constexpr int kStdout = 1;
constexpr int kStderr = 2;
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// The file stderr goes to when there is nowhere else, in the player's temporary folder; shown
// and deleted when the program ends.
std::wstring gCaptured;

// A handle redirected to a file or a pipe (the tests), or a console's own.
bool IsUsable(DWORD which) {
    const HANDLE handle = GetStdHandle(which);
    return handle != nullptr && handle != INVALID_HANDLE_VALUE &&
           GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

// Makes the C library's stream write to the handle. In a program of the desktop started
// without standard handles the streams are tied to no descriptor at all (wine's C library marks
// them so, with -2, and then cannot reopen them), so the stream is given its descriptor again.
bool PointStream(FILE* stream, int fd, DWORD which, HANDLE handle) {
    const int opened = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_TEXT);
    if (opened < 0) {
        CloseHandle(handle);
        return false;
    }
    const bool moved = _dup2(opened, fd) == 0;
    _close(opened);
    if (!moved) {
        return false;
    }
    SetStdHandle(which, reinterpret_cast<HANDLE>(_get_osfhandle(fd)));
    stream->_file = fd;
    std::clearerr(stream);
    return true;
}

// At the end: whatever the run wrote on stderr, in the box Explorer's players see.
void ShowCaptured() {
    std::fflush(stderr);
    std::string text(kLargestMessage, '\0');
    FILE* captured = _wfopen(gCaptured.c_str(), L"rb");
    text.resize(captured != nullptr ? std::fread(text.data(), 1, text.size(), captured) : 0);
    if (captured != nullptr) {
        std::fclose(captured);
    }
    if (!text.empty()) {
        MessageBoxW(nullptr, WideName(text).c_str(), L"PALVEK", MB_OK | MB_ICONERROR);
    }
    std::fclose(stderr);
    DeleteFileW(gCaptured.c_str());
}

void CaptureStderr() {
    wchar_t folder[MAX_PATH + 1];
    wchar_t name[MAX_PATH + 1];
    if (GetTempPathW(MAX_PATH + 1, folder) == 0 || GetTempFileNameW(folder, L"pvk", 0, name) == 0) {
        return;
    }
    const HANDLE file = CreateFileW(name, GENERIC_WRITE, kShareAll, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_TEMPORARY, nullptr);
    if (file == INVALID_HANDLE_VALUE || !PointStream(stderr, kStderr, STD_ERROR_HANDLE, file)) {
        DeleteFileW(name);
        return;
    }
    gCaptured = name;
    std::atexit(ShowCaptured);
}

HANDLE ConsoleOutput() {
    return CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                       nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

void ConnectConsole() {
    static bool connected = false;
    if (connected) {
        return;
    }
    connected = true;
    const bool out = IsUsable(STD_OUTPUT_HANDLE);
    const bool err = IsUsable(STD_ERROR_HANDLE);
    if (out && err) {
        return;
    }
    if (AttachConsole(ATTACH_PARENT_PROCESS)) {
        SetConsoleOutputCP(CP_UTF8);
        if (!out) {
            PointStream(stdout, kStdout, STD_OUTPUT_HANDLE, ConsoleOutput());
        }
        if (!err) {
            PointStream(stderr, kStderr, STD_ERROR_HANDLE, ConsoleOutput());
        }
    } else if (!err) {
        CaptureStderr();
    }
}
