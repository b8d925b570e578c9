#include "platform/window/sdl_icon.h"

#include <SDL_syswm.h>
#include <windows.h>

namespace {

// The icon the build links into the program (palvek.rc), which Explorer shows too.
constexpr int kProgramIcon = 1;

HICON ProgramIcon(int systemMetricWidth, int systemMetricHeight) {
    return static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kProgramIcon),
                                         IMAGE_ICON, GetSystemMetrics(systemMetricWidth),
                                         GetSystemMetrics(systemMetricHeight), LR_SHARED));
}

}  // namespace

// In the sizes Windows shows in the title bar and in the task switcher.
void ShowWindowIcon(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_WINDOWS) {
        return;
    }
    const HWND handle = info.info.win.window;
    if (const HICON large = ProgramIcon(SM_CXICON, SM_CYICON)) {
        SendMessageW(handle, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(large));
    }
    if (const HICON titleBar = ProgramIcon(SM_CXSMICON, SM_CYSMICON)) {
        SendMessageW(handle, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(titleBar));
    }
}
