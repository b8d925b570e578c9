// An output the Windows program is asked to write onto one of the game's own files, named with
// Windows' backslashes, is refused as the Linux program refuses the same name with slashes:
// exit code 64, one line, the file as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace {

// The exit code of a run refused at its start (EX_USAGE).
constexpr int kExitUsage = 64;

struct OutputName {
    const char* name;
    std::vector<std::string> args;
};

const OutputName kOutputNames[] = {
    {.name = "ScreenshotOnATableInAFolder", .args = {"--screenshot", "other\\PALVEK.TOP"}},
    {.name = "RecordOnADataFileInAFolder", .args = {"--record", "other\\palvec.vga"}},
    {.name = "SoundLogOnAGameFileBothWays", .args = {"--sound-log", "other/..\\other\\PALVEK.CFG"}},
};

void PrintTo(const OutputName& c, std::ostream* out) {
    *out << c.name;
}

class OutputNames : public testing::TestWithParam<OutputName> {};

TEST_P(OutputNames, OntoAGameFileAreRefusedWith64AndTheFileStays) {
    ScratchDir dir;
    WriteFixtureData(dir.path());
    std::filesystem::create_directory(dir.File("other"));
    const std::vector<uint8_t> kept(200, 0x20);
    for (const char* name : {"other/PALVEK.TOP", "other/palvec.vga", "other/PALVEK.CFG"}) {
        dir.Write(name, kept);
    }
    const RunResult r = RunPalvek(dir, GetParam().args, "wait 100 F2");
    EXPECT_EQ(r.exitCode, kExitUsage) << r.err;
    EXPECT_NE(r.err.find("one of the game's own files"), std::string::npos) << r.err;
    for (const char* name : {"other/PALVEK.TOP", "other/palvec.vga", "other/PALVEK.CFG"}) {
        EXPECT_EQ(dir.Read(name), kept) << name;
    }
}

INSTANTIATE_TEST_SUITE_P(Backslashes, OutputNames, testing::ValuesIn(kOutputNames),
                         [](const testing::TestParamInfo<OutputName>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
