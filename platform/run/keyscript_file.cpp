#include "platform/run/keyscript_file.h"

#include <cstdio>

#include "platform/machine/host_files.h"
#include "platform/run/quoted.h"

namespace {

// Reads the whole file into text; the reason when it is no file a script can be read from.
std::optional<std::string> ReadKeyScriptFile(const std::string& path, std::string& text) {
    HostEntry entry;
    int error = 0;
    const int handle = OpenEntry(path, false, entry, error);
    if (handle < 0) {
        return DescribeSystemError(error);
    }
    std::optional<std::string> why;
    if (!entry.regular) {
        why = "it is not a regular file";
    } else if (entry.size > kMaxKeyScriptBytes) {
        why = "it is larger than 16 MB";
    } else {
        // One byte more than the limit tells a file that grew meanwhile.
        text.resize(static_cast<size_t>(entry.size) + 1);
        const int64_t got = ReadUpTo(handle, text.data(), text.size(), error);
        if (got < 0) {
            why = DescribeSystemError(error);
        } else if (static_cast<uint64_t>(got) > entry.size) {
            why = "it grew while it was read";
        }
        text.resize(got < 0 ? 0 : static_cast<size_t>(got));
    }
    CloseEntry(handle);
    return why;
}

}  // namespace

std::optional<std::string> LoadKeyScriptFile(const std::string& path, KeyScript& script) {
    std::string text;
    if (auto why = ReadKeyScriptFile(path, text)) {
        return "cannot read the key script " + Quoted(path) + ": " + *why;
    }
    try {
        script = ParseKeyScript(text);
    } catch (const ScriptError& e) {
        return Quoted(path) + " line " + std::to_string(e.line) + ": '" + Quoted(e.token) + "' " +
               e.reason;
    }
    return std::nullopt;
}
