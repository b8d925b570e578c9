// The installed game's own directory under $XDG_DATA_HOME: used only while it belongs to the
// player and nobody else may write it, filled with copies that never follow a link, and
// read with the checks of the game's own data files.
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "support/file_runs.h"
#include "support/test_support.h"

namespace fs = std::filesystem;

namespace {

constexpr int kExitSetupFailed = 74;
const std::vector<std::string> kAsNobody = {"setpriv", "--reuid=65534", "--regid=65534",
                                            "--clear-groups"};
// A user without a passwd entry.
const std::vector<std::string> kAsNoOne = {"setpriv", "--reuid=54321", "--regid=54321",
                                           "--clear-groups"};
const std::string kNotes = "the player's own notes\n";
const std::string kGameKeys = "F2 wait 300 ESC wait 300 \"ANNA\" ENTER wait 50 SPACE wait 50 Y";

// The program and its data files laid out as an installation in a scratch root, which every
// user may enter, with the player's home and a shared data directory that every user may write
// (mode 1777, as /tmp).
class InstalledGame : public testing::Test {
  protected:
    void SetUp() override {
        fs::create_directories(root_.File("usr/games"));
        fs::create_directories(share_);
        fs::copy_file(PALVEK_BINARY, program_);
        for (const auto& entry : fs::directory_iterator(PALVEK_DATA_DIR)) {
            fs::copy_file(entry.path(), share_ + "/" + entry.path().filename().string());
        }
        for (const char* dir : {"home", "shared", "elsewhere"}) {
            fs::create_directory(root_.File(dir));
        }
        ::chmod(root_.path().c_str(), 0755);
        ::chmod(root_.File("shared").c_str(), 01777);
        ::chmod(root_.File("elsewhere").c_str(), 0777);
        root_.WriteText("home/notes.txt", kNotes);
        root_.WriteText("home/.bashrc", kNotes);
        root_.WriteText("elsewhere/keys.txt", kGameKeys);
    }
    // The game started by the player (whoever runs the tests) in a directory of no data files.
    Ended Play(const std::vector<std::string>& env = {},
               const std::vector<std::string>& command = {}) {
        std::vector<std::string> all = env;
        for (const std::string& standard :
             {"HOME=" + root_.File("home"), "XDG_DATA_HOME=" + root_.File("shared")}) {
            const std::string name = standard.substr(0, standard.find('=') + 1);
            if (std::none_of(env.begin(), env.end(),
                             [&name](const std::string& e) { return e.starts_with(name); })) {
                all.push_back(standard);
            }
        }
        return RunPalvekWith({.directory = root_.File("elsewhere"),
                              .args = {"--headless", "--keys", "keys.txt"},
                              .env = all,
                              .command = command,
                              .program = program_});
    }
    // A command run as another user, who makes what lies in wait for the player.
    void AsNobody(const std::string& shell) {
        std::string line;
        for (const auto& word : kAsNobody) {
            line += word + " ";
        }
        ASSERT_EQ(std::system((line + "sh -c '" + shell + "'").c_str()), 0) << shell;
    }
    std::string Games() const { return root_.File("shared/palvek"); }
    std::string Read(const std::string& name) const {
        std::ifstream in(root_.File(name), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    void ExpectRefused(const Ended& run, const std::string& why) {
        EXPECT_EQ(run.exitCode, kExitSetupFailed) << run.err;
        EXPECT_EQ(run.err, "palvek: cannot set up the game's directory: " + why + "\n");
        EXPECT_EQ(Read("home/notes.txt"), kNotes);
        EXPECT_EQ(Read("home/.bashrc"), kNotes);
        EXPECT_FALSE(fs::exists(root_.File("elsewhere/PALVEK.TOP")));
    }
    ScratchDir root_;
    const std::string share_ = root_.File("usr/share/games/palvek");
    const std::string program_ = root_.File("usr/games/palvek");
};

TEST_F(InstalledGame, PlaysInAPrivateDirectoryOfThePlayersOwn) {
    const Ended run = Play();
    ASSERT_EQ(run.exitCode, 0) << run.err;
    struct stat st;
    ASSERT_EQ(::stat(Games().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    EXPECT_EQ(TableEntriesOf(root_.Read("shared/palvek/PALVEK.TOP"))[0].first, "ANNA");
}

bool Root() {
    return ::geteuid() == 0;
}

// Another user made the directory in the shared place first, open to all, and planted links
// to the player's files under the names of the game's: the game must not use it.
TEST_F(InstalledGame, RefusesADirectoryAnotherUserMade) {
    if (!Root()) {
        GTEST_SKIP() << "setpriv needs root to act as another user";
    }
    AsNobody("mkdir -m 0777 " + Games() + " && ln -s " + root_.File("home/notes.txt") + " " +
             Games() + "/PALVEK.VGA && ln -s " + root_.File("home/.bashrc") + " " + Games() +
             "/PALVEK.TOP");
    ExpectRefused(Play(), Games() + " belongs to another user");
}

TEST_F(InstalledGame, RefusesALinkAnotherUserPlantedAsTheDirectory) {
    if (!Root()) {
        GTEST_SKIP() << "setpriv needs root to act as another user";
    }
    fs::create_directory(root_.File("home/private"));
    AsNobody("ln -s " + root_.File("home/private") + " " + Games());
    ExpectRefused(Play(), Games() + " is a symbolic link that belongs to another user");
    EXPECT_TRUE(fs::is_empty(root_.File("home/private")));
}

TEST_F(InstalledGame, RefusesItsOwnDirectoryWhenOthersMayWriteIt) {
    fs::create_directory(Games());
    ::chmod(Games().c_str(), 0777);
    ExpectRefused(Play(), Games() + " may be written by others than its owner");
}

struct OddCopy {
    const char* name;
    std::function<void(const std::string& path, const std::string& home)> make;
    const char* why;  // empty: the copy is replaced and the game plays
};

void PrintTo(const OddCopy& odd, std::ostream* out) {
    *out << odd.name;
}

class OddDataFileCopy : public InstalledGame, public testing::WithParamInterface<OddCopy> {};

// The copy of a data file in the player's directory: a link is never written through, a pipe
// or a device never read, a huge file never read whole.
TEST_P(OddDataFileCopy, IsRefusedOrReplacedAtOnce) {
    fs::create_directory(Games());
    ::chmod(Games().c_str(), 0700);
    const std::string copy = Games() + "/PALVEK.VGA";
    GetParam().make(copy, root_.File("home"));
    const Ended run = Play();
    ASSERT_FALSE(run.timedOut);
    if (GetParam().why[0] == '\0') {
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(Read("shared/palvek/PALVEK.VGA"), Read("usr/share/games/palvek/PALVEK.VGA"));
        return;
    }
    ExpectRefused(run, copy + " is not a regular file (" + GetParam().why + "); remove it");
}

INSTANTIATE_TEST_SUITE_P(Copies, OddDataFileCopy,
                         testing::Values(OddCopy{"LinkToTheNotes",
                                                 [](const std::string& p, const std::string& home) {
                                                     fs::create_symlink(home + "/notes.txt", p);
                                                 },
                                                 "it is a symbolic link"},
                                         OddCopy{"LinkToDevZero",
                                                 [](const std::string& p, const std::string&) {
                                                     fs::create_symlink("/dev/zero", p);
                                                 },
                                                 "it is a symbolic link"},
                                         OddCopy{"Fifo",
                                                 [](const std::string& p, const std::string&) {
                                                     ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0);
                                                 },
                                                 "it is not a regular file"},
                                         OddCopy{"ThreeGigabytes",
                                                 [](const std::string& p, const std::string&) {
                                                     std::ofstream(p).close();
                                                     fs::resize_file(p, uintmax_t{3} << 30);
                                                 },
                                                 ""},
                                         OddCopy{"Older",
                                                 [](const std::string& p, const std::string&) {
                                                     std::ofstream(p) << "old";
                                                 },
                                                 ""}),
                         [](const auto& info) { return std::string(info.param.name); });

struct OddInstalled {
    const char* name;
    std::function<void(const std::string& path)> make;
    const char* why;
};

void PrintTo(const OddInstalled& odd, std::ostream* out) {
    *out << odd.name;
}

class OddInstalledFile : public InstalledGame, public testing::WithParamInterface<OddInstalled> {};

// The installed file is read as the game reads its own: a pipe never waited on, a device or a
// file of gigabytes never read.
TEST_P(OddInstalledFile, IsRefusedAtOnce) {
    const std::string installed = share_ + "/PALVEC.EGA";
    fs::remove(installed);
    GetParam().make(installed);
    const Ended run = Play();
    ASSERT_FALSE(run.timedOut);
    ExpectRefused(run, installed + ": " + GetParam().why);
}

INSTANTIATE_TEST_SUITE_P(Files, OddInstalledFile,
                         testing::Values(OddInstalled{"Fifo",
                                                      [](const std::string& p) {
                                                          ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0);
                                                      },
                                                      "it is not a regular file"},
                                         OddInstalled{"LinkToDevZero",
                                                      [](const std::string& p) {
                                                          fs::create_symlink("/dev/zero", p);
                                                      },
                                                      "it is not a regular file"},
                                         OddInstalled{"ThreeGigabytes",
                                                      [](const std::string& p) {
                                                          std::ofstream(p).close();
                                                          fs::resize_file(p, uintmax_t{3} << 30);
                                                      },
                                                      "it is larger than 1048576 bytes"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A user the passwd file does not know, without a HOME: no directory of the player's is to
// be had, and the game does not fall back to the directory it was started in.
TEST_F(InstalledGame, WithoutAnyHomeEndsWithOneLineAndWritesNothing) {
    if (!Root()) {
        GTEST_SKIP() << "setpriv needs root to act as a user without a passwd entry";
    }
    ASSERT_EQ(::getpwuid(54321), nullptr);
    const Ended run = Play({"HOME=", "XDG_DATA_HOME="}, kAsNoOne);
    EXPECT_EQ(run.exitCode, kExitSetupFailed) << run.err;
    EXPECT_EQ(run.err,
              "palvek: cannot set up the game's directory: there is no home directory (HOME and "
              "XDG_DATA_HOME are unset or relative, and the passwd file names none)\n");
    EXPECT_TRUE(fs::is_empty(root_.File("shared")));
    EXPECT_FALSE(fs::exists(root_.File("elsewhere/PALVEK.TOP")));
}

// A relative HOME would move with the current directory: the passwd file's home is taken.
TEST_F(InstalledGame, ARelativeHomeIsIgnored) {
    const std::string command =
        "cd " + root_.File("elsewhere") + " && HOME=home XDG_DATA_HOME= " + program_ + " --where";
    std::FILE* out = ::popen(command.c_str(), "r");
    char line[4096] = {};
    ASSERT_NE(std::fgets(line, sizeof line, out), nullptr);
    ::pclose(out);
    EXPECT_EQ(std::string(line),
              std::string(::getpwuid(::getuid())->pw_dir) + "/.local/share/palvek\n");
}

}  // namespace
