// The safe write on its own, for what the game's saves never meet but the run's outputs may:
// a device, a dangling link, a link loop, a directory, and a new file's permission bits.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>

#include "platform/machine/safe_write.h"
#include "support/test_names.h"
#include "support/test_support.h"

namespace fs = std::filesystem;

namespace {

const std::vector<uint8_t> kBytes = {1, 2, 3, 4, 5};

TEST(SafeWrite, ADeviceIsWrittenAsItIs) {
    EXPECT_FALSE(WriteFileSafely("/dev/null", kBytes));
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
}

TEST(SafeWrite, ADanglingLinkGetsTheFileItNames) {
    ScratchDir dir;
    fs::create_symlink("named", dir.File("link"));
    EXPECT_FALSE(WriteFileSafely(dir.File("link"), kBytes));
    EXPECT_TRUE(fs::is_symlink(dir.File("link")));
    EXPECT_EQ(dir.Read("named"), kBytes);
}

// The new file's name beside it must fit where the target's own name just fits.
TEST(SafeWrite, ATargetWithTheLongestNameIsWritten) {
    ScratchDir dir;
    const std::string name(255, 'n');
    EXPECT_FALSE(WriteFileSafely(dir.File(name), kBytes));
    EXPECT_EQ(dir.Read(name), kBytes);
}

struct Refusal {
    const char* what;
    int error;
    WriteStep step;
};

class SafeWriteRefuses : public testing::TestWithParam<Refusal> {};

TEST_P(SafeWriteRefuses, TargetsItCannotReplace) {
    ScratchDir dir;
    const std::string what = GetParam().what;
    std::string target = dir.File("target");
    if (what == "directory") {
        fs::create_directory(target);
    } else if (what == "link loop") {
        fs::create_symlink("other", target);
        fs::create_symlink("target", dir.File("other"));
    } else {
        target = dir.File("missing/target");
    }
    const auto failure = WriteFileSafely(target, kBytes);
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->error, GetParam().error);
    EXPECT_EQ(failure->step, GetParam().step);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()),
              what == "link loop"   ? 2
              : what == "directory" ? 1
                                    : 0);
}

INSTANTIATE_TEST_SUITE_P(Targets, SafeWriteRefuses,
                         testing::Values(Refusal{"directory", EISDIR, WriteStep::Open},
                                         Refusal{"link loop", ELOOP, WriteStep::Open},
                                         Refusal{"missing directory", ENOENT, WriteStep::Create}),
                         [](const auto& info) { return NameOfWords(info.param.what); });

// A new file gets what any new file gets here: 0666 less the umask, not the 0600 of mkstemp.
TEST(SafeWrite, ANewFileTakesTheUmask) {
    ScratchDir dir;
    const mode_t previous = ::umask(027);
    const auto failure = WriteFileSafely(dir.File("new"), kBytes);
    ::umask(previous);
    ASSERT_FALSE(failure);
    struct stat st;
    ASSERT_EQ(::stat(dir.File("new").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

}  // namespace
