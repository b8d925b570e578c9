// The port's own small files and the player's directories they live in: a file is read only
// when it is a regular file of a few KB in a directory of the player's own, anything else is
// ignored in one line and never waits, and the directory is made private.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <string>

#include "platform/run/port_file.h"
#include "platform/run/user_dirs.h"
#include "platform/window/window_state.h"
#include "support/file_runs.h"
#include "support/test_support.h"

namespace fs = std::filesystem;

namespace {

constexpr uintmax_t kThreeGigabytes = uintmax_t{3} << 30;

// Sets environment variables for one test and puts them back afterwards.
class Environment {
  public:
    ~Environment() {
        for (const auto& [name, value] : saved_) {
            value ? ::setenv(name.c_str(), value->c_str(), 1) : ::unsetenv(name.c_str());
        }
    }
    void Set(const std::string& name, const char* value) {
        if (!saved_.contains(name)) {
            const char* old = std::getenv(name.c_str());
            saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        value ? ::setenv(name.c_str(), value, 1) : ::unsetenv(name.c_str());
    }

  private:
    std::map<std::string, std::optional<std::string>> saved_;
};

class PortFile : public testing::Test {
  protected:
    void SetUp() override { fs::create_directory(dir_); }
    // Reads the file and returns what was read, with what the reading said on stderr.
    std::optional<std::string> Read(std::string& said) {
        testing::internal::CaptureStderr();
        auto bytes = ReadPortFile(path_);
        said = testing::internal::GetCapturedStderr();
        return bytes;
    }
    ScratchDir scratch_;
    const std::string dir_ = scratch_.File("palvek");
    const std::string path_ = dir_ + "/window";
};

TEST_F(PortFile, ASmallRegularFileIsReadWhole) {
    scratch_.WriteText("palvek/window", "# a state\n1 2 3\n");
    std::string said;
    EXPECT_EQ(Read(said), "# a state\n1 2 3\n");
    EXPECT_EQ(said, "");
}

TEST_F(PortFile, AMissingFileIsNoneAndSaysNothing) {
    std::string said;
    EXPECT_EQ(Read(said), std::nullopt);
    EXPECT_EQ(said, "");
}

TEST_F(PortFile, AFileOfTheLargestSizeIsRead) {
    scratch_.WriteText("palvek/window", std::string(kPortFileMaxBytes, 'x'));
    std::string said;
    EXPECT_EQ(Read(said)->size(), kPortFileMaxBytes);
    EXPECT_EQ(said, "");
}

struct OddFile {
    const char* name;
    std::function<void(const std::string& path)> make;
    const char* why;
};

void PrintTo(const OddFile& odd, std::ostream* out) {
    *out << odd.name;
}

class OddPortFile : public PortFile, public testing::WithParamInterface<OddFile> {};

struct ChildLoad {
    bool ended = false;
    bool loaded = false;
    std::string said;
};

// The window's state loaded in a child process, which is killed if it has not ended within the
// limit: a load that waits or reads for ever fails the test instead of hanging it.
ChildLoad LoadInAChild(const std::string& path, const std::string& errFile) {
    const pid_t child = ::fork();
    if (child == 0) {
        const int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(err, STDERR_FILENO);
        ::_exit(LoadWindowState(path) ? 1 : 0);
    }
    ChildLoad load;
    load.ended = EndsWithin(child, kRunTimeLimitMs);
    if (!load.ended) {
        ::kill(child, SIGKILL);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    load.loaded = !WIFEXITED(status) || WEXITSTATUS(status) != 0;
    std::ifstream in(errFile);
    load.said.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return load;
}

// Each is refused at once, with one line naming the file: a pipe nobody writes would hold a
// plain open for ever, /dev/zero reads without end, a huge file takes seconds and gigabytes.
TEST_P(OddPortFile, IsIgnoredInOneLineWithoutWaiting) {
    GetParam().make(path_);
    const ChildLoad load = LoadInAChild(path_, scratch_.File("err.txt"));
    ASSERT_TRUE(load.ended) << "still loading the window's state after " << kRunTimeLimitMs
                            << " ms";
    EXPECT_FALSE(load.loaded);
    EXPECT_EQ(load.said, "palvek: ignoring " + path_ + ": " + GetParam().why + "\n");
}

INSTANTIATE_TEST_SUITE_P(
    Files, OddPortFile,
    testing::Values(OddFile{"Fifo",
                            [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); },
                            "it is not a regular file"},
                    OddFile{"LinkToDevZero",
                            [](const std::string& p) { fs::create_symlink("/dev/zero", p); },
                            "it is not a regular file"},
                    OddFile{"Directory", [](const std::string& p) { fs::create_directory(p); },
                            "it is not a regular file"},
                    OddFile{"ThreeGigabytes",
                            [](const std::string& p) {
                                std::ofstream(p).close();
                                fs::resize_file(p, kThreeGigabytes);
                            },
                            "it is larger than 8192 bytes"},
                    OddFile{"OneByteTooMany",
                            [](const std::string& p) {
                                std::ofstream(p) << std::string(kPortFileMaxBytes + 1, 'x');
                            },
                            "it is larger than 8192 bytes"},
                    OddFile{"LinkLoop", [](const std::string& p) { fs::create_symlink(p, p); },
                            "Too many levels of symbolic links"}),
    [](const auto& info) { return std::string(info.param.name); });

// Another user's directory, or one that others may write, may hold anything they put there.
TEST_F(PortFile, InADirectoryOthersMayWriteIsIgnoredOnceForAllItsFiles) {
    scratch_.WriteText("palvek/window", "# a state\n");
    scratch_.WriteText("palvek/volume", "5\n");
    ::chmod(dir_.c_str(), 0777);
    testing::internal::CaptureStderr();
    EXPECT_EQ(ReadPortFile(path_), std::nullopt);
    EXPECT_EQ(ReadPortFile(dir_ + "/volume"), std::nullopt);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "palvek: ignoring the files in " + dir_ + ": " + dir_ +
                  " may be written by others than its owner\n");
}

// The window's state is saved as every port file is.
TEST_F(PortFile, IsSavedWholeInADirectoryMadePrivate) {
    const std::string nested = scratch_.File("config/palvek/window");
    const WindowState state{10, 20, 800, 600, false};
    const mode_t umask = ::umask(022);
    SaveWindowState(nested, state);
    ::umask(umask);
    testing::internal::CaptureStderr();
    EXPECT_EQ(LoadWindowState(nested), state);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    for (const char* dir : {"config", "config/palvek"}) {
        struct stat st;
        ASSERT_EQ(::stat(scratch_.File(dir).c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0700u) << dir;
    }
}

TEST_F(PortFile, IsNotSavedIntoADirectoryOthersMayWrite) {
    ::chmod(dir_.c_str(), 0777);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(SavePortFile(path_, "saved\n"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "palvek: " + path_ + " is not saved: " + dir_ +
                  " may be written by others than its owner\n");
    EXPECT_FALSE(scratch_.Exists("palvek/window"));
}

TEST_F(PortFile, AWindowStateOfAnotherKindIsIgnoredInOneLine) {
    scratch_.WriteText("palvek/window", "# something else\n1 2 800 600 0\n");
    testing::internal::CaptureStderr();
    EXPECT_EQ(LoadWindowState(path_), std::nullopt);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "palvek: ignoring " + path_ + ": it is not a window state this program wrote\n");
}

struct HomeCase {
    const char* name;
    const char* home;
    const char* xdgConfig;
    const char* xdgData;
    const char* config;  // expected; "passwd" for the passwd file's home
    const char* data;
};

class PlayersDirectories : public testing::TestWithParam<HomeCase> {};

void PrintTo(const HomeCase& c, std::ostream* out) {
    *out << c.name;
}

// A relative HOME or XDG_* path would move with the current directory: it is ignored.
TEST_P(PlayersDirectories, FollowTheBaseDirectoryRules) {
    Environment env;
    env.Set("HOME", GetParam().home);
    env.Set("XDG_CONFIG_HOME", GetParam().xdgConfig);
    env.Set("XDG_DATA_HOME", GetParam().xdgData);
    const std::string passwd = getpwuid(getuid())->pw_dir;
    const auto expected = [&passwd](std::string value) {
        return value.starts_with("passwd") ? passwd + value.substr(6) : value;
    };
    EXPECT_EQ(UserConfigHome(), expected(GetParam().config));
    EXPECT_EQ(UserDataHome(), expected(GetParam().data));
    EXPECT_EQ(WindowStatePath(), expected(GetParam().config) + "/palvek/window");
}

INSTANTIATE_TEST_SUITE_P(
    Environments, PlayersDirectories,
    testing::Values(
        HomeCase{"Set", "/home/p", "/cfg", "/data", "/cfg", "/data"},
        HomeCase{"Unset", "/home/p", nullptr, nullptr, "/home/p/.config", "/home/p/.local/share"},
        HomeCase{"RelativeXdg", "/home/p", "cfg", "data", "/home/p/.config",
                 "/home/p/.local/share"},
        HomeCase{"EmptyXdg", "/home/p", "", "", "/home/p/.config", "/home/p/.local/share"},
        HomeCase{"RelativeHome", "home/p", nullptr, nullptr, "passwd/.config",
                 "passwd/.local/share"},
        HomeCase{"EmptyHome", "", nullptr, nullptr, "passwd/.config", "passwd/.local/share"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PortFilePath, IsInThePortsOwnConfigurationDirectory) {
    Environment env;
    env.Set("XDG_CONFIG_HOME", "/cfg");
    EXPECT_EQ(PortFilePath("window"), "/cfg/palvek/window");
}

}  // namespace
