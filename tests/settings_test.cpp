// The settings file PALVEK.CFG: its absence, its record, its damaged values and its failures.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "files/settings.h"
#include "platform/machine/program.h"
#include "support/test_names.h"
#include "support/test_support.h"

namespace {

// Builds the four bytes the file holds: speed, then palette, each low byte first. Going through
// uint16_t keeps a negative value's bit pattern, so Record(-5, 0) gives FB FF 00 00.
std::vector<uint8_t> Record(int16_t speed, int16_t palette) {
    const auto s = static_cast<uint16_t>(speed);
    const auto p = static_cast<uint16_t>(palette);
    return {static_cast<uint8_t>(s), static_cast<uint8_t>(s >> 8), static_cast<uint8_t>(p),
            static_cast<uint8_t>(p >> 8)};
}

// Runs LoadSettings in the scratch directory and returns the run-time error code, 0 for none.
int LoadIn(const ScratchDir& dir) {
    // The working directory belongs to the whole process, so it is put back before returning, even
    // when loading halts.
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    // The two settings are globals that earlier tests may have changed. Setting the start values
    // here lets a test tell what the load itself did, including nothing at all when there is no
    // file.
    gameSpeed = kDefaultGameSpeed;
    cgaPaletteIndex = 0;
    int code = 0;
    try {
        LoadSettings();
    } catch (const ProgramHalt& halt) {
        code = halt.code;
    }
    std::filesystem::current_path(previous);
    return code;
}

// SaveSettings takes its values from the globals, so they are set just before the call.
void SaveIn(const ScratchDir& dir, int16_t speed, int16_t palette) {
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    gameSpeed = speed;
    cgaPaletteIndex = palette;
    SaveSettings();
    std::filesystem::current_path(previous);
}

// One file content and the two values expected after loading it; the words in what become the
// test's name.
struct LoadCase {
    const char* what;
    std::vector<uint8_t> file;
    int16_t speed;
    int16_t palette;
};

class LoadSettingsValues : public testing::TestWithParam<LoadCase> {};

// A speed outside 50 to 287 moves to the nearer limit, while a palette outside 0 to 3 falls back
// to 0. Neither repair counts as a run-time error, hence the expected code 0.
TEST_P(LoadSettingsValues, TakesOrRepairsTheStoredValues) {
    ScratchDir dir;
    dir.Write("PALVEK.CFG", GetParam().file);
    ASSERT_EQ(LoadIn(dir), 0);
    EXPECT_EQ(gameSpeed, GetParam().speed);
    EXPECT_EQ(cgaPaletteIndex, GetParam().palette);
}

// Makes a seven-byte file, whose last three bytes the load must ignore.
std::vector<uint8_t> WithTail(std::vector<uint8_t> record) {
    record.insert(record.end(), {0x11, 0x22, 0x33});
    return record;
}

// The first two cases spell out their bytes so that the byte order is checked without Record. In
// the second, 0x1F + 0x01 * 256 = 287; reading only the low byte would give 31, which would be
// raised to 50.
INSTANTIATE_TEST_SUITE_P(
    Records, LoadSettingsValues,
    testing::Values(LoadCase{"little-endian words", {0x3C, 0x00, 0x02, 0x00}, 60, 2},
                    LoadCase{"high byte of the speed", {0x1F, 0x01, 0x03, 0x00}, 287, 3},
                    LoadCase{"fastest kept", Record(50, 1), 50, 1},
                    LoadCase{"below the fastest", Record(49, 1), 50, 1},
                    LoadCase{"negative speed", Record(-5, 0), 50, 0},
                    LoadCase{"above the slowest", Record(288, 2), 287, 2},
                    LoadCase{"far above", Record(30000, 0), 287, 0},
                    LoadCase{"palette 4", Record(150, 4), 150, 0},
                    LoadCase{"palette -1", Record(150, -1), 150, 0},
                    LoadCase{"longer file: first record only", WithTail(Record(70, 1)), 70, 1}),
    [](const auto& info) { return NameOfWords(info.param.what); });

TEST(LoadSettings, WithoutAFileKeepsTheStartValuesAndCreatesNothing) {
    ScratchDir dir;
    ASSERT_EQ(LoadIn(dir), 0);
    // The literal also pins kDefaultGameSpeed, which LoadIn assigns before loading.
    EXPECT_EQ(gameSpeed, 150);
    EXPECT_EQ(cgaPaletteIndex, 0);
    EXPECT_FALSE(dir.Exists("PALVEK.CFG"));
}

// 0x0123 becomes 23 01 and -2, as 0xFFFE, becomes FE FF. Saving does not repair values: -2 is
// written as it stands, though a later load would turn it into 0.
TEST(SaveSettings, WritesFourLittleEndianBytesToANewFile) {
    ScratchDir dir;
    SaveIn(dir, 0x0123, -2);
    EXPECT_EQ(dir.Read("PALVEK.CFG"), (std::vector<uint8_t>{0x23, 0x01, 0xFE, 0xFF}));
}

// The six remaining AA bytes show that saving neither truncates nor replaces the file.
TEST(SaveSettings, OverwritesTheFirstFourBytesOfALongerFileInPlace) {
    ScratchDir dir;
    dir.Write("PALVEK.CFG", std::vector<uint8_t>(10, 0xAA));
    SaveIn(dir, 60, 2);
    EXPECT_EQ(dir.Read("PALVEK.CFG"),
              (std::vector<uint8_t>{60, 0, 2, 0, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA}));
}

// A settings file the game cannot use ends the run at start-up, whoever runs it.
struct BadFileCase {
    // Both names the test and selects the file in MakeBadFile, where any text other than
    // "directory" or "read-only" gives the three-byte file. Renaming a case therefore can change
    // what it tests.
    const char* what;
    int exitCode;
};

class BadSettingsFile : public testing::TestWithParam<BadFileCase> {};

void MakeBadFile(const ScratchDir& dir, const std::string& what) {
    if (what == "directory") {
        std::filesystem::create_directory(dir.File("PALVEK.CFG"));
    } else if (what == "read-only") {
        // The record itself is valid, so only the missing write permission can make the load fail.
        dir.Write("PALVEK.CFG", Record(150, 0));
        ::chmod(dir.File("PALVEK.CFG").c_str(), 0444);
    } else {
        // One byte short of a record: the speed is complete, but the palette lacks its high byte.
        dir.Write("PALVEK.CFG", {150, 0, 0});
    }
}

// Run as a separate program, because the run-time error must come out as the process's exit code,
// with the file named on the error output.
TEST_P(BadSettingsFile, EndsTheRunAtStartUpWithItsRunTimeError) {
    ScratchDir dir;
    WriteFixtureData(dir.path());
    MakeBadFile(dir, GetParam().what);
    const RunResult run = RunPalvek(dir, {"--screenshot", "shot.png"}, "F4");
    EXPECT_EQ(run.exitCode, GetParam().exitCode);
    EXPECT_NE(run.err.find("PALVEK.CFG"), std::string::npos) << run.err;
    EXPECT_FALSE(dir.Exists("shot.png")) << "the run must end before graphics start";
}

INSTANTIATE_TEST_SUITE_P(Files, BadSettingsFile,
                         testing::Values(BadFileCase{"directory", 5}, BadFileCase{"read-only", 5},
                                         BadFileCase{"three bytes", 100}),
                         [](const auto& info) { return NameOfWords(info.param.what); });

// Whole runs: the file appears only when the options screen saves, and its values come back.
struct RunCase {
    const char* script;
    bool created;
};

class SettingsFileAcrossRuns : public testing::TestWithParam<RunCase> {};

// The first F3 opens the options and a second one saves them. Leaving with ESC after two speed
// changes must not create the file, nor must a run that never opens the options.
TEST_P(SettingsFileAcrossRuns, IsCreatedOnlyByF3OnTheOptionsScreen) {
    ScratchDir dir;
    WriteFixtureData(dir.path());
    ASSERT_EQ(RunPalvek(dir, {}, GetParam().script).exitCode, 0);
    EXPECT_EQ(dir.Exists("PALVEK.CFG"), GetParam().created);
}

INSTANTIATE_TEST_SUITE_P(Scripts, SettingsFileAcrossRuns,
                         testing::Values(RunCase{"F4", false}, RunCase{"F3 + + ESC F4", false},
                                         RunCase{"F1 SPACE F4", false},
                                         RunCase{"F3 + + F3 F4", true}),
                         [](const auto& info) { return NameOfKeys(info.param.script); });

// Each + lowers the stored number by one and each - raises it: 150 becomes 148 in the first run.
// The second run must then reach 149; had it started from the default, it would have saved 151.
TEST(SettingsFileAcrossRuns, ASavedSpeedComesBackInTheNextRun) {
    ScratchDir dir;
    WriteFixtureData(dir.path());
    ASSERT_EQ(RunPalvek(dir, {}, "F3 + + F3 F4").exitCode, 0);
    EXPECT_EQ(dir.Read("PALVEK.CFG"), Record(148, 0));
    ASSERT_EQ(RunPalvek(dir, {}, "F3 - F3 F4").exitCode, 0);
    EXPECT_EQ(dir.Read("PALVEK.CFG"), Record(149, 0));
}

// The colours are 0xRRGGBB. Only entries 1 to 3 are compared; entry 0 is left unchecked.
TEST(SettingsFileAcrossRuns, PaletteIndexTwoStartsCgaInPaletteC2) {
    constexpr uint32_t kGreen = 0x00AA00;
    constexpr uint32_t kRed = 0xAA0000;
    constexpr uint32_t kBrown = 0xAA5500;
    ScratchDir dir;
    WriteFixtureData(dir.path());
    dir.Write("PALVEK.CFG", Record(150, 2));
    ASSERT_EQ(RunPalvek(dir, {"--screenshot", "shot.png", "c"}, "F4").exitCode, 0);
    const Png shot = ReadPng(dir.File("shot.png"));
    // An assertion rather than an expectation, since the lines below index up to entry 3.
    ASSERT_EQ(shot.palette.size(), 4u);
    EXPECT_EQ(shot.palette[1], kGreen);
    EXPECT_EQ(shot.palette[2], kRed);
    EXPECT_EQ(shot.palette[3], kBrown);
    EXPECT_EQ(dir.Read("PALVEK.CFG"), Record(150, 2)) << "quitting writes nothing";
}

}  // namespace
