/*
 * Decides whether an output would land on a game file, and writes outputs through WriteFileSafely.
 * The check goes from names to file identity, and its last step looks in the current directory, so
 * the answer holds only once the run has entered the game's directory. A failed WriteOutput
 * reports and returns false; ending the run is a separate call, which throws.
 */
#include "platform/run/output_file.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <span>

#include "platform/machine/program.h"
#include "platform/machine/safe_write.h"
#include "platform/machine/utf8_path.h"

namespace {

// In lower case because NamesAGameFile folds the name first. The dot belongs to the prefix:
// "Palvek.DAT" matches, "palvek2.png" does not.
constexpr std::string_view kGameFilePrefixes[] = {"palvek.", "palvec."};

}  // namespace

// The last part of the name, after either separator where Windows takes both.
bool NamesAGameFile(std::string_view path) {
    std::string name = Utf8Of(PathOf(path).filename());
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return std::any_of(std::begin(kGameFilePrefixes), std::end(kGameFilePrefixes),
                       [&name](std::string_view prefix) { return name.starts_with(prefix); });
}

bool LandsOnAGameFile(const std::string& path) {
    if (NamesAGameFile(path) || NamesAGameFile(FollowLinks(path))) {
        return true;
    }
    namespace fs = std::filesystem;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(".", error)) {
        std::error_code unlike;
        // The error-code overload gives false instead of throwing when path does not exist yet, so
        // a new output passes.
        if (NamesAGameFile(entry.path().filename().string()) &&
            fs::equivalent(entry.path(), path, unlike)) {
            return true;
        }
    }
    return false;
}

bool WriteOutput(const std::string& what, const std::string& path, std::string_view bytes) {
    const auto failure = WriteFileSafely(
        path, std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    if (failure) {
        ReportFailedOutput(what, path, DescribeWriteFailure(*failure));
    }
    return !failure;
}

void ReportFailedOutput(const std::string& what, const std::string& path,
                        const std::string& reason) {
    std::fprintf(stderr, "palvek: the %s %s %s\n", what.c_str(), path.c_str(), reason.c_str());
    std::fflush(stderr);
}

void EndRunForFailedOutput() {
    throw OrderlyEnd{kExitOutputFailed};
}
