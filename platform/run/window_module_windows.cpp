#include "platform/run/window_module.h"

#include <windows.h>

#include <cstdio>
#include <string>

#include "platform/machine/host_files.h"
#include "platform/machine/host_windows.h"

namespace {

// The window is linked into the Windows program, and SDL2.dll, which only the window calls,
// is loaded at the window's first call to it (delay-loaded), so that a headless run never
// maps it. What the window needs is that library beside the program.
constexpr wchar_t kSdlLibrary[] = L"SDL2.dll";

std::wstring BesideProgram(const wchar_t* name) {
    const std::wstring program = WideName(ProgramFile());
    return program.substr(0, program.find_last_of(L"\\/") + 1) + name;
}

}  // namespace

std::unique_ptr<Backend> OpenWindowModule(const PlatformOptions& options) {
    const std::wstring sdl = BesideProgram(kSdlLibrary);
    if (LoadLibraryExW(sdl.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH) == nullptr) {
        const DWORD error = GetLastError();
        std::fprintf(stderr, "palvek: no window: %s cannot be loaded: %s\n", Utf8Name(sdl).c_str(),
                     WindowsErrorText(error).c_str());
        return nullptr;
    }
    return std::unique_ptr<Backend>(PalvekOpenWindow(&options));
}
