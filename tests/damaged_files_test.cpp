// Whole-program runs on damaged data files, as players meet them: the program either ends
// with the run-time error of the file, naming it, or plays on; the other files stay as they
// were, and a full disk while the table is saved leaves the old table whole.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>

#include "platform/machine/dosfile.h"
#include "platform/machine/program.h"
#include "support/file_runs.h"
#include "support/test_support.h"

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;
using Damage = std::function<void(const ScratchDir&, const std::string&)>;

// Title, help, a game with one drop, a name, the top-ten table and the way out.
constexpr const char* kWholeRun =
    "F2 wait 300 SPACE wait 500 ESC wait 400 \"Abc\" ENTER wait 50 x wait 50 Y";
constexpr uint32_t kVgaPaletteBytes = 768;

// The file must not be empty, since pop_back on an empty vector is undefined.
void CutShort(const ScratchDir& dir, const std::string& name) {
    Bytes bytes = dir.Read(name);
    bytes.pop_back();
    dir.Write(name, bytes);
}

void AddBytes(const ScratchDir& dir, const std::string& name) {
    Bytes bytes = dir.Read(name);
    bytes.insert(bytes.end(), 33, 0xEE);
    dir.Write(name, bytes);
}

// The file goes first, because a directory cannot be made under a name that a file still holds.
void MakeDirectory(const ScratchDir& dir, const std::string& name) {
    fs::remove(dir.File(name));
    fs::create_directory(dir.File(name));
}

void MakeReadOnly(const ScratchDir& dir, const std::string& name) {
    ::chmod(dir.File(name).c_str(), 0444);
}

void Remove(const ScratchDir& dir, const std::string& name) {
    fs::remove(dir.File(name));
}

// Every block header of a brick-image file claims the whole screen and more.
void BreakBlockHeaders(const ScratchDir& dir, const std::string& name) {
    Bytes bytes = dir.Read(name);
    // Each step overwrites four bytes, and the condition keeps them inside the file: with 162
    // bytes the step at 160 is skipped, as 164 exceeds 162.
    for (size_t at = 0; at + 4 <= bytes.size(); at += 160) {
        bytes[at] = bytes[at + 1] = bytes[at + 2] = bytes[at + 3] = 0xFF;
    }
    dir.Write(name, bytes);
}

void PaletteAbove63(const ScratchDir& dir, const std::string& name) {
    Bytes bytes = dir.Read(name);
    for (uint32_t i = 0; i < kVgaPaletteBytes; ++i) {
        // Runs from 64 to 255 and starts again: i = 191 gives 255, i = 192 gives 64. VGA colour
        // components have six bits, so each value lies above the valid range.
        bytes[i] = static_cast<uint8_t>(64 + i % 192);
    }
    dir.Write(name, bytes);
}

void SettingsOutOfRange(const ScratchDir& dir, const std::string& name) {
    // The length of four bytes is right and only the values are extreme: as little-endian signed
    // 16-bit numbers they are -32768 and 32767.
    dir.Write(name, {0x00, 0x80, 0xFF, 0x7F});
}

void SettingsShort(const ScratchDir& dir, const std::string& name) {
    dir.Write(name, {60, 0});
}

// A table with known entries, so that a changed file shows.
Bytes KnownTable() {
    // Ten records of 20 bytes: a length byte, 15 characters padded with spaces and a four-byte
    // score, 200 bytes in all.
    Bytes table;
    for (int rank = 1; rank <= 10; ++rank) {
        table.push_back(3);
        for (int i = 0; i < 15; ++i) {
            table.push_back(static_cast<uint8_t>(i < 3 ? 'A' + rank : ' '));
        }
        // Falls from 9100 for BBB at rank 1 to 1000 for KKK at rank 10. The low byte is stored
        // first: 9100 is 0x238C and becomes 8C 23 00 00.
        const uint32_t score = 10000u - 900u * static_cast<uint32_t>(rank);
        for (int i = 0; i < 4; ++i) {
            table.push_back(static_cast<uint8_t>(score >> (8 * i)));
        }
    }
    return table;
}

std::map<std::string, Bytes> Snapshot(const ScratchDir& dir) {
    std::map<std::string, Bytes> files;
    for (const auto& entry : fs::directory_iterator(dir.path())) {
        const std::string name = entry.path().filename().string();
        // Directories are passed over, so a data file that MakeDirectory replaced is never read.
        // The key script belongs to the run, not to the data.
        if (entry.is_regular_file() && name[0] != '.' && name != "keys.txt") {
            files[name] = dir.Read(name);
        }
    }
    return files;
}

// The label becomes part of the test name, so it must be unique and hold only letters, digits and
// underscores.
struct DamageCase {
    std::string label;
    std::string letter;
    std::string file;
    Damage damage;
    int exitCode;  // 0: the program plays on to its own end
};

std::ostream& operator<<(std::ostream& out, const DamageCase& c) {
    return out << c.label;
}

class DamagedFile : public ::testing::TestWithParam<DamageCase> {};

TEST_P(DamagedFile, EndsWithItsRunTimeErrorOrPlaysOn) {
    const DamageCase& c = GetParam();
    ScratchDir dir;
    WriteFixtureData(dir.path());
    dir.Write("PALVEK.TOP", KnownTable());
    dir.Write("PALVEK.CFG", {150, 0, 0, 0});
    c.damage(dir, c.file);
    // Taken after the damage, so that the damage itself does not count as a change; the damaged
    // file is then left out of the comparison.
    auto before = Snapshot(dir);
    before.erase(c.file);

    const RunResult run = RunPalvek(dir, {c.letter}, kWholeRun);

    EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
    if (c.exitCode != 0) {
        // The text after the file name is copied from the output itself, so the code and the name
        // are fixed and the wording behind them is free.
        EXPECT_EQ(run.err, "Runtime error " + std::to_string(c.exitCode) + ": " + c.file +
                               run.err.substr(run.err.find(c.file) + c.file.size()));
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    } else {
        EXPECT_EQ(run.err, "");
        // The orderly end writes the table with the new entry: exactly ten records.
        before.erase("PALVEK.TOP");
        EXPECT_EQ(dir.Read("PALVEK.TOP").size(), 200u);
    }
    auto after = Snapshot(dir);
    for (const auto& [name, bytes] : before) {
        // For a file that has vanished the map yields an empty entry, which differs from its old
        // content.
        EXPECT_EQ(after[name], bytes) << name << " changed";
    }
    EXPECT_FALSE(LeftBeside(dir.path(), "PALVEK.TOP"));
}

// Eleven image cases for each of three displays, then ten for palette, settings and table. Labels
// leave out the dot of the file name, as in PALVECVGAShort for PALVEC.VGA.
std::vector<DamageCase> DamageCases() {
    std::vector<DamageCase> cases;
    const std::vector<std::pair<std::string, std::string>> kinds = {
        {"v", "VGA"}, {"c", "CGA"}, {"e", "EGA"}};
    for (const auto& [letter, suffix] : kinds) {
        for (const std::string stem : {"PALVEC", "PALVEK"}) {
            const std::string file = stem + "." + suffix;
            cases.push_back({stem + suffix + "Short", letter, file, CutShort, 100});
            cases.push_back({stem + suffix + "Long", letter, file, AddBytes, 0});
            cases.push_back({stem + suffix + "Directory", letter, file, MakeDirectory, 5});
            cases.push_back({stem + suffix + "ReadOnly", letter, file, MakeReadOnly, 5});
            cases.push_back({stem + suffix + "Missing", letter, file, Remove, 2});
        }
        cases.push_back({"PALVEC" + suffix + "BrokenHeaders", letter, "PALVEC." + suffix,
                         BreakBlockHeaders, 0});
    }
    cases.push_back({"PaletteAbove63", "v", "PALVEK.VGA", PaletteAbove63, 0});
    cases.push_back({"SettingsShort", "c", "PALVEK.CFG", SettingsShort, 100});
    cases.push_back({"SettingsLong", "c", "PALVEK.CFG", AddBytes, 0});
    cases.push_back({"SettingsOutOfRange", "c", "PALVEK.CFG", SettingsOutOfRange, 0});
    cases.push_back({"SettingsDirectory", "v", "PALVEK.CFG", MakeDirectory, 5});
    cases.push_back({"SettingsReadOnly", "v", "PALVEK.CFG", MakeReadOnly, 5});
    // A missing table has no case here: the program then creates one at start-up, which the second
    // FullDisk test relies on.
    cases.push_back({"TableShort", "v", "PALVEK.TOP", CutShort, 100});
    cases.push_back({"TableLong", "v", "PALVEK.TOP", AddBytes, 0});
    cases.push_back({"TableDirectory", "v", "PALVEK.TOP", MakeDirectory, 5});
    cases.push_back({"TableReadOnly", "v", "PALVEK.TOP", MakeReadOnly, 5});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Files, DamagedFile, ::testing::ValuesIn(DamageCases()),
                         [](const auto& info) { return info.param.label; });

// Runs the program with no room at all for file data: every write to a file fails.
RunResult RunWithFullDisk(const ScratchDir& dir, const std::string& script) {
    dir.WriteText("keys.txt", script);
    // The limit is set in a subshell, so only the program runs under it, and keys.txt is written
    // before. The order of the redirections matters: standard error goes to the pipe first, then
    // standard output alone is dropped. The pipe is no regular file, so the limit does not stop
    // the error message.
    const std::string command = "cd '" + dir.path() +
                                "' && (ulimit -f 0; exec '" PALVEK_BINARY
                                "' --headless --keys keys.txt v 2>&1 >/dev/null </dev/null)";
    RunResult result;
    FILE* pipe = ::popen(command.c_str(), "r");
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
        result.err += buffer;
    }
    const int status = ::pclose(pipe);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

TEST(FullDisk, SavingTheTableLeavesTheOldTableWhole) {
    ScratchDir dir;
    WriteFixtureData(dir.path());
    dir.Write("PALVEK.TOP", KnownTable());
    const RunResult run = RunWithFullDisk(dir, kWholeRun);
    EXPECT_EQ(run.exitCode, 101) << run.err;
    // A search backwards from position 0 can match only there, so this tests how the message
    // begins.
    EXPECT_EQ(run.err.rfind("Runtime error 101: PALVEK.TOP", 0), 0u) << run.err;
    EXPECT_EQ(dir.Read("PALVEK.TOP"), KnownTable());
    EXPECT_FALSE(LeftBeside(dir.path(), "PALVEK.TOP"));
}

// With no table written beforehand, the first file write comes at start-up and not after the game.
TEST(FullDisk, CreatingTheFirstTableEndsTheRunAtStartUp) {
    ScratchDir dir;
    WriteFixtureData(dir.path());
    const RunResult run = RunWithFullDisk(dir, kWholeRun);
    EXPECT_EQ(run.exitCode, 101) << run.err;
    EXPECT_EQ(run.err.rfind("Runtime error 101: PALVEK.TOP", 0), 0u) << run.err;
}

}  // namespace

namespace {

size_t OpenHandles() {
    // Linux lists the open handles of the process here. The iterator's own handle is counted too,
    // but equally in both calls, so the comparison holds.
    return static_cast<size_t>(
        std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator()));
}

// The fuzzers met this: every short file left its handle open, until none were left.
TEST(ShortFile, ReleasesItsHandleWhenTheReadFails) {
    ScratchDir dir;
    dir.Write("PALVEK.CFG", {1, 2});
    const size_t before = OpenHandles();
    for (int i = 0; i < 3; ++i) {
        DosFile file;
        uint8_t record[4];
        ResetFile(file, dir.File("PALVEK.CFG"), 4);
        // Two bytes cannot fill a record of four, so each round fails in the read, after the open
        // succeeded. Three rounds that kept their handles would raise the count by three.
        EXPECT_THROW(ReadRecords(file, record, 1), ProgramHalt);
    }
    EXPECT_EQ(OpenHandles(), before);
}

}  // namespace
