// A data file of the game that is not a regular file, a pipe or a device, is refused at once
// with run-time error 5 (access denied), naming it: the run neither waits on a pipe nor reads
// a device's endless bytes as pictures or settings.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "support/file_runs.h"
#include "support/test_support.h"

namespace {

// A run that waits for ever on a pipe fails here instead of hanging the suite.
constexpr int kLimitMs = 5000;

struct OddFile {
    const char* file;
    const char* letter;  // the display whose files are read
};

struct OddCase {
    OddFile data;
    bool pipe;  // otherwise a link to /dev/zero, a device of endless zero bytes
};

std::vector<OddCase> Cases() {
    const OddFile files[] = {{"PALVEK.CFG", "v"}, {"PALVEK.TOP", "v"}, {"PALVEK.VGA", "v"},
                             {"PALVEC.VGA", "v"}, {"PALVEK.CGA", "c"}, {"PALVEC.CGA", "c"},
                             {"PALVEK.EGA", "e"}, {"PALVEC.EGA", "e"}};
    std::vector<OddCase> cases;
    for (const OddFile& file : files) {
        cases.push_back({file, true});
        cases.push_back({file, false});
    }
    return cases;
}

void PrintTo(const OddCase& c, std::ostream* out) {
    *out << c.data.file << (c.pipe ? " as a pipe" : " as a device");
}

class OddDataFile : public testing::TestWithParam<OddCase> {};

TEST_P(OddDataFile, EndsTheRunWithError5AtOnce) {
    const OddCase& c = GetParam();
    ScratchDir dir;
    WriteFixtureData(dir.path());
    const std::string path = dir.File(c.data.file);
    std::filesystem::remove(path);
    if (c.pipe) {
        ASSERT_EQ(::mkfifo(path.c_str(), 0666), 0);
    } else {
        std::filesystem::create_symlink("/dev/zero", path);
    }
    dir.WriteText("keys.txt", "F2 wait 300 ESC wait 300 ENTER SPACE Y");
    const Ended run = RunPalvekWith(
        {dir.path(), {"--headless", "--keys", "keys.txt", c.data.letter}, {}, {}}, kLimitMs);
    ASSERT_FALSE(run.timedOut) << c.data.file << " held the run";
    EXPECT_EQ(run.exitCode, 5) << run.err;
    EXPECT_EQ(run.err.rfind(std::string("Runtime error 5: ") + c.data.file + " ", 0), 0u)
        << run.err;
}

INSTANTIATE_TEST_SUITE_P(Files, OddDataFile, testing::ValuesIn(Cases()), [](const auto& info) {
    std::string name = info.param.data.file;
    name[6] = '_';
    return name + (info.param.pipe ? "_Pipe" : "_Device");
});

}  // namespace
