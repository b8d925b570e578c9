// Where a save lands: the file a link names, with the replaced file's permissions and owner,
// never the target of a link that lies in wait under a temporary-looking name, and in place
// where the directory takes no new file but the file itself may be written.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/file_runs.h"
#include "support/test_support.h"

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;

constexpr uid_t kNobody = 65534;
constexpr gid_t kNogroup = 65534;

const TableEntries kOldEntries = {{"ALMA", 50}, {"BO", 40}};

struct SavedFile {
    const char* label;
    const char* file;
    Bytes before;
    Bytes after;
    const char* script;
};

std::vector<SavedFile> SavedFiles() {
    TableEntries withAnna = kOldEntries;
    withAnna.emplace_back("ANNA", 0);
    return {
        {"Table", "PALVEK.TOP", TableFile(kOldEntries), TableFile(withAnna),
         "F2 wait 300 ESC wait 300 \"ANNA\" ENTER wait 50 SPACE wait 50 Y"},
        // Two presses of + make the game one step faster each; the palette stays.
        {"Settings", "PALVEK.CFG", {100, 0, 1, 0}, {98, 0, 1, 0}, "F3 + + F3 F4"},
    };
}

void PrintTo(const SavedFile& kind, std::ostream* out) {
    *out << kind.label;
}

class SaveTarget : public testing::TestWithParam<SavedFile> {
  protected:
    void SetUp() override {
        WriteFixtureData(dir.path());
        dir.Write("PALVEK.TOP", TableFile(kOldEntries));
        dir.Write(GetParam().file, GetParam().before);
        dir.WriteText("keys.txt", GetParam().script);
    }
    Ended Save(const std::vector<std::string>& command = {}) {
        return RunPalvekWith({dir.path(), {"--headless", "--keys", "keys.txt"}, {}, command});
    }
    std::string path(const std::string& suffix = "") const {
        return dir.File(GetParam().file + suffix);
    }
    ScratchDir dir;
};

TEST_P(SaveTarget, NeverWritesThroughALinkUnderTheOldTemporaryName) {
    dir.WriteText("victim", "not the game's");
    fs::create_symlink(dir.File("victim"), path(".new"));
    ASSERT_EQ(Save().exitCode, 0);
    EXPECT_EQ(dir.Read("victim"),
              Bytes({'n', 'o', 't', ' ', 't', 'h', 'e', ' ', 'g', 'a', 'm', 'e', '\'', 's'}));
    EXPECT_EQ(fs::read_symlink(path(".new")), dir.File("victim"));
    EXPECT_EQ(dir.Read(GetParam().file), GetParam().after);
}

TEST_P(SaveTarget, IsNotBlockedByADirectoryUnderTheOldTemporaryName) {
    fs::create_directory(path(".new"));
    const Ended run = Save();
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(dir.Read(GetParam().file), GetParam().after);
}

TEST_P(SaveTarget, KeepsThePermissionBits) {
    ::chmod(path().c_str(), 0640);
    ASSERT_EQ(Save().exitCode, 0);
    struct stat st;
    ASSERT_EQ(::stat(path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(dir.Read(GetParam().file), GetParam().after);
}

TEST_P(SaveTarget, KeepsTheOwnerAndGroup) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "only root can give the file another owner to keep";
    }
    ASSERT_EQ(::chown(path().c_str(), kNobody, kNogroup), 0);
    ASSERT_EQ(Save().exitCode, 0);
    struct stat st;
    ASSERT_EQ(::stat(path().c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, kNobody);
    EXPECT_EQ(st.st_gid, kNogroup);
    EXPECT_EQ(dir.Read(GetParam().file), GetParam().after);
}

TEST_P(SaveTarget, WritesThroughALinkToTheFileItNames) {
    fs::create_directory(dir.File("kept"));
    fs::rename(path(), dir.File("kept/real"));
    fs::create_symlink("kept/real", path());
    ASSERT_EQ(Save().exitCode, 0);
    ASSERT_TRUE(fs::is_symlink(path()));
    EXPECT_EQ(fs::read_symlink(path()), "kept/real");
    EXPECT_EQ(dir.Read("kept/real"), GetParam().after);
}

// Run as an ordinary user (nobody, where the tests run as root, since root writes any
// directory), the owner of the directory and its files, with the directory's write bits off.
std::vector<std::string> LockOutOfTheDirectory(const ScratchDir& dir) {
    if (::geteuid() != 0) {
        ::chmod(dir.path().c_str(), 0555);
        return {};
    }
    for (const auto& entry : fs::directory_iterator(dir.path())) {
        ::lchown(entry.path().c_str(), kNobody, kNogroup);
    }
    ::chown(dir.path().c_str(), kNobody, kNogroup);
    ::chmod(dir.path().c_str(), 0555);
    return {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
}

TEST_P(SaveTarget, InADirectoryThatTakesNoNewFileIsWrittenInPlace) {
    const auto command = LockOutOfTheDirectory(dir);
    const Ended run = Save(command);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(dir.Read(GetParam().file), GetParam().after);
}

// Another player given the file by an access control list keeps it, and the file keeps the
// extended attributes it had.
TEST_P(SaveTarget, KeepsTheAccessControlListAndExtendedAttributes) {
    if (std::system("command -v setfacl >/dev/null") != 0) {
        GTEST_SKIP() << "setfacl is not installed (Debian's acl package)";
    }
    const std::string file = path();
    ASSERT_EQ(std::system(("setfacl -m u:nobody:rw " + file).c_str()), 0);
    constexpr char kNote[] = "kept";
    ASSERT_EQ(::setxattr(file.c_str(), "user.palvek.note", kNote, sizeof kNote - 1, 0), 0);
    ASSERT_EQ(Save().exitCode, 0);
    EXPECT_EQ(dir.Read(GetParam().file), GetParam().after);
    std::FILE* acl = ::popen(("getfacl -c " + file + " 2>/dev/null").c_str(), "r");
    std::string listed;
    for (char line[256]; std::fgets(line, sizeof line, acl) != nullptr;) {
        listed += line;
    }
    ::pclose(acl);
    EXPECT_NE(listed.find("user:nobody:rw-"), std::string::npos) << listed;
    char note[16] = {};
    EXPECT_EQ(::getxattr(file.c_str(), "user.palvek.note", note, sizeof note), 4);
    EXPECT_STREQ(note, kNote);
}

INSTANTIATE_TEST_SUITE_P(Files, SaveTarget, testing::ValuesIn(SavedFiles()),
                         [](const auto& info) { return info.param.label; });

// Without a table, the one that start-up creates cannot be made: error 5, before any game.
TEST(UnwritableDirectory, ATableThatCannotBeCreatedEndsTheStartWithError5) {
    ScratchDir dir;
    WriteFixtureData(dir.path());
    dir.WriteText("keys.txt", "F2 wait 300 ESC wait 300 \"ANNA\" ENTER wait 50 SPACE wait 50 Y");
    const auto command = LockOutOfTheDirectory(dir);
    const Ended run =
        RunPalvekWith({dir.path(),
                       {"--headless", "--keys", "keys.txt", "--screenshot", "/dev/null"},
                       {},
                       command});
    EXPECT_EQ(run.exitCode, 5) << run.err;
    EXPECT_EQ(run.err.rfind("Runtime error 5: PALVEK.TOP ", 0), 0u) << run.err;
    EXPECT_NE(run.err.find("Permission denied"), std::string::npos) << run.err;
    EXPECT_FALSE(dir.Exists("PALVEK.TOP"));
}

}  // namespace

namespace {

// Written in place, the table over a longer file ends at its 200 bytes: the old file's tail
// would read as damage to nobody, but it is not the table the game wrote.
TEST(InPlaceSave, OverALongerTableLeavesExactlyTheTable) {
    ScratchDir dir;
    WriteFixtureData(dir.path());
    Bytes longer = TableFile(kOldEntries);
    longer.insert(longer.end(), 100, 0xAA);
    dir.Write("PALVEK.TOP", longer);
    dir.WriteText("keys.txt", "F2 wait 300 ESC wait 300 \"ANNA\" ENTER wait 50 SPACE wait 50 Y");
    const auto command = LockOutOfTheDirectory(dir);
    const Ended run =
        RunPalvekWith({dir.path(), {"--headless", "--keys", "keys.txt"}, {}, command});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    TableEntries withAnna = kOldEntries;
    withAnna.emplace_back("ANNA", 0);
    EXPECT_EQ(dir.Read("PALVEK.TOP"), TableFile(withAnna));
}

// A directory that may be written and searched but not read (0333) cannot be opened to be
// synced: each save is in place all the same, and that is said once, not made a failed save.
TEST(InPlaceSave, ADirectoryThatCannotBeReadIsSaidOnceAndEverySaveStands) {
    ScratchDir dir;
    WriteFixtureData(dir.path());
    dir.WriteText("keys.txt", "F2 wait 300 ESC wait 300 \"ANNA\" ENTER wait 50 SPACE wait 50 Y");
    std::vector<std::string> command = LockOutOfTheDirectory(dir);
    ::chmod(dir.path().c_str(), 0333);
    const Ended run =
        RunPalvekWith({dir.path(), {"--headless", "--keys", "keys.txt"}, {}, command});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "palvek: the directory " + dir.path() +
                           " cannot be read, so its saves are not synced to the disk (Permission "
                           "denied)\n");
    EXPECT_EQ(dir.Read("PALVEK.TOP"), TableFile({{"ANNA", 0}}));
}

}  // namespace

namespace {

struct LongSettings {
    const char* name;
    uintmax_t size;
    bool tailKept;
};

void PrintTo(const LongSettings& c, std::ostream* out) {
    *out << c.name;
}

class LongSettingsFile : public testing::TestWithParam<LongSettings> {};

// The settings keep what follows their four bytes, as the game's in-place write kept it, but
// not without end: a file larger than 64 KB is saved as the four bytes alone, at once, with
// one line saying so, rather than read and written whole (20 GB took 76 s and 21 GB).
TEST_P(LongSettingsFile, KeepsItsTailOnlyUpTo64Kilobytes) {
    ScratchDir dir;
    WriteFixtureData(dir.path());
    dir.Write("PALVEK.TOP", TableFile(kOldEntries));
    dir.Write("PALVEK.CFG", {100, 0, 1, 0});
    fs::resize_file(dir.File("PALVEK.CFG"), GetParam().size);
    dir.WriteText("keys.txt", "F3 + + F3 F4");
    const Ended run = RunPalvekWith({dir.path(), {"--headless", "--keys", "keys.txt"}, {}, {}});
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    if (GetParam().tailKept) {
        EXPECT_EQ(run.err, "");
        const Bytes saved = dir.Read("PALVEK.CFG");
        EXPECT_EQ(saved.size(), GetParam().size);
        EXPECT_EQ(Bytes(saved.begin(), saved.begin() + 4), Bytes({98, 0, 1, 0}));
    } else {
        EXPECT_EQ(run.err,
                  "palvek: PALVEK.CFG is larger than 65536 bytes; only its first 4 are "
                  "kept\n");
        EXPECT_EQ(dir.Read("PALVEK.CFG"), Bytes({98, 0, 1, 0}));
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, LongSettingsFile,
                         testing::Values(LongSettings{"Of64Kilobytes", 65536, true},
                                         LongSettings{"OfOneByteMore", 65537, false},
                                         LongSettings{"OfTwentyGigabytes", uintmax_t{20} << 30,
                                                      false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
