/*
 * Finds the window module on disk, loads it and calls its entry point for a Backend. LoadEntry
 * goes through ModuleCandidates in order; a failure comes back as a null entry with its reason,
 * which OpenWindowModule prints.
 */
#include "platform/run/window_module.h"

#include <dlfcn.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Entry = decltype(&PalvekOpenWindow);

// Where an installation keeps the module, seen from the program's directory (cmake/install.cmake).
constexpr char kWindowModuleInstalledDir[] = PALVEK_WINDOW_MODULE_FROM_BIN;

std::vector<fs::path> ModuleCandidates() {
    std::error_code ec;
    // The link names the running program's own file, whatever the current directory or argv[0].
    const fs::path program = fs::read_symlink("/proc/self/exe", ec);
    if (ec) {
        return {};
    }
    const fs::path folder = program.parent_path();
    return {folder / kWindowModuleFile, folder / kWindowModuleInstalledDir / kWindowModuleFile};
}

// The entry point of the first module that loads; null with the reason when none does.
Entry LoadEntry(std::string& reason) {
    reason = std::string(kWindowModuleFile) + " is neither beside the program nor in " +
             kWindowModuleInstalledDir;
    for (const fs::path& candidate : ModuleCandidates()) {
        std::error_code ec;
        if (!fs::exists(candidate, ec)) {
            continue;
        }
        // RTLD_NOW resolves the module's functions here, so a missing one is reported now and not
        // in mid-game.
        void* module = ::dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
        // A module that is there but does not load ends the search; the next place is not tried.
        if (module == nullptr) {
            reason = ::dlerror();
            return nullptr;
        }
        if (void* entry = ::dlsym(module, kWindowModuleEntry)) {
            // The module stays loaded, since the entry point lives in it.
            return reinterpret_cast<Entry>(entry);
        }
        reason = candidate.string() + " has no " + kWindowModuleEntry;
        return nullptr;
    }
    return nullptr;
}

}  // namespace

std::unique_ptr<Backend> OpenWindowModule(const PlatformOptions& options) {
    std::string reason;
    const Entry open = LoadEntry(reason);
    if (open == nullptr) {
        std::fprintf(stderr, "palvek: no window: %s\n", reason.c_str());
        return nullptr;
    }
    return std::unique_ptr<Backend>(open(&options));
}
