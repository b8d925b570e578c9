/*
 * Gives a fuzz target a private directory of game files and lets it run game code there many times
 * in one process. SetUpWorkspace comes first and changes the current directory, on which the
 * relative names in WriteInput and RestoreFixture depend. A target can then write its input as a
 * file and pass game code to RunGuarded, which resets platform and settings beforehand and
 * releases images and compares file handles afterwards.
 */
#include "fuzz/fuzz_support.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <vector>

#include "base/state.h"
#include "files/images.h"
#include "files/settings.h"
#include "platform/machine/bgi.h"
#include "platform/machine/program.h"
#include "platform/run/keyscript.h"
#include "platform/run/session.h"
#include "support/test_support.h"

namespace fs = std::filesystem;

namespace {

// File name to contents, read by SetUpWorkspace before an input can overwrite the files.
std::map<std::string, std::vector<uint8_t>> fixtures;

std::string MakeWorkspace() {
    const std::string base = fs::exists("/dev/shm") ? "/dev/shm" : "/tmp";
    // mkdtemp writes the unique name over the six X's, so the string must be writable and is
    // itself the result.
    std::string pattern = base + "/palvek-fuzz-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
        std::perror("mkdtemp");
        std::abort();
    }
    return pattern;
}

std::vector<uint8_t> ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteAll(const std::string& path, const uint8_t* data, size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

// The file handles the process holds.
size_t OpenHandles() {
    // The listing itself holds a handle while it is counted; RunGuarded compares two such counts,
    // so the extra one cancels out.
    return static_cast<size_t>(
        std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator()));
}

// The workspace is removed when the fuzzer exits, whatever it found.
std::string workspace;
void RemoveWorkspace() {
    std::error_code ec;
    fs::remove_all(workspace, ec);
}

std::string DisplayLetter(DisplayKind kind) {
    switch (kind) {
        case kCga:
            return "c";
        case kEga:
            return "e";
        default:
            return "v";
    }
}

}  // namespace

void SetUpWorkspace(DisplayKind kind) {
    workspace = MakeWorkspace();
    std::atexit(RemoveWorkspace);
    WriteFixtureData(workspace);
    for (const auto& entry : fs::directory_iterator(workspace)) {
        fixtures[entry.path().filename().string()] = ReadAll(entry.path().string());
    }
    fs::current_path(workspace);
    std::string letter = DisplayLetter(kind);
    std::vector<std::string> args = {"palvek_fuzz", "--headless", "--seed", "1",
                                     "--linger",    "2000",       letter};
    std::vector<char*> argv;
    for (auto& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    if (StartPlatform(static_cast<int>(args.size()), argv.data()) >= 0) {
        std::abort();
    }
}

void WriteInput(const std::string& name, const uint8_t* data, size_t size) {
    std::error_code ec;
    fs::remove_all(name, ec);
    if (size > 0) {
        WriteAll(name, data, size);
    }
}

void RestoreFixture(const std::string& name) {
    const auto& bytes = fixtures.at(name);
    WriteAll(name, bytes.data(), bytes.size());
}

void RunGuarded(const std::string& keys, const std::function<void()>& body) {
    const size_t handles = OpenHandles();
    ResetPlatform();
    StartKeyScript(ParseKeyScript(keys));
    // Both are globals that the previous input may have changed; without the reset a result would
    // depend on earlier inputs.
    gameSpeed = kDefaultGameSpeed;
    cgaPaletteIndex = 0;
    // Only ProgramHalt counts as an expected end; other exceptions pass through to the caller.
    try {
        body();
    } catch (const ProgramHalt&) {
    }
    FreeImages();
    // Whatever ended the run, every file it opened is closed again.
    if (OpenHandles() != handles) {
        std::abort();
    }
}

void InitDisplay(DisplayKind kind) {
    if (kind == kVga256) {
        InitVgaDisplay();
    } else {
        // cgaPaletteIndex is read here, so LoadSettings must run earlier for a saved palette to
        // take effect.
        InitBgiDisplay(kind, cgaPaletteIndex);
        SetColor(profile.textColor);
    }
}
