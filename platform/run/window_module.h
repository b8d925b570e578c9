// The loader of the window module and the module's one entry point. Why the window is a module,
// where it is looked for and what it may call: HACKING.md, "The window is a module".
#pragma once
#include <memory>

#include "platform/run/backend.h"
#include "platform/run/options.h"

inline constexpr char kWindowModuleFile[] = "palvek-window.so";

// The module's one entry point: a new window backend, or null when no window can be opened.
// It runs inside the program and calls the platform's own functions, which the program exports.
extern "C" Backend* PalvekOpenWindow(const PlatformOptions* options);
inline constexpr char kWindowModuleEntry[] = "PalvekOpenWindow";

// Loads the module and opens its window; null (with a line on stderr when the module is
// missing or broken) when there is none.
std::unique_ptr<Backend> OpenWindowModule(const PlatformOptions& options);
