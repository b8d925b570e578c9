// The safe write and the directory's lock on Windows, for the promises the Linux tests check
// with links, modes and a preloaded library: a write that fails keeps the old file whole and
// leaves nothing beside it, a replaced file keeps its attributes and the access the player gave
// it, a name with a drive and backslashes gets its new file beside it, and a second holder of
// the lock waits.
#include <aclapi.h>
#include <gtest/gtest.h>
#include <sddl.h>
#include <windows.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>

// Windows names its ReplaceFileW so; here the name is the game's.
#undef ReplaceFile

#include "platform/machine/dosfile.h"
#include "platform/machine/host_windows.h"
#include "platform/machine/program.h"
#include "platform/machine/runtime_error.h"
#include "platform/machine/safe_write.h"
#include "platform/machine/utf8_path.h"
#include "support/test_names.h"
#include "support/test_support.h"

namespace fs = std::filesystem;

namespace {

const std::vector<uint8_t> kOld = {1, 2, 3, 4, 5, 6, 7, 8};
const std::vector<uint8_t> kNew = {9, 8, 7};
// Long beside the microseconds a lock that does not hold would take to be had.
constexpr auto kLockHeld = std::chrono::milliseconds(300);
// Well inside the half second a replace is tried for.
constexpr auto kScannerHolds = std::chrono::milliseconds(60);

size_t EntriesIn(const ScratchDir& dir) {
    return static_cast<size_t>(
        std::distance(fs::directory_iterator(PathOf(dir.path())), fs::directory_iterator()));
}

DWORD AttributesOf(const std::string& path) {
    return GetFileAttributesW(WideName(path).c_str());
}

// A reader that lets nobody delete or rename the file while it reads, as many programs open
// files: Windows then refuses to replace it.
class HeldOpen {
  public:
    explicit HeldOpen(const std::string& path)
        : handle_(CreateFileW(WideName(path).c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr)) {}
    ~HeldOpen() { CloseHandle(handle_); }
    HeldOpen(const HeldOpen&) = delete;
    HeldOpen& operator=(const HeldOpen&) = delete;
    bool held() const { return handle_ != INVALID_HANDLE_VALUE; }

  private:
    HANDLE handle_;
};

std::string AccessListOf(const std::string& path) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetNamedSecurityInfoW(WideName(path).c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION,
                              nullptr, nullptr, nullptr, nullptr, &descriptor) != ERROR_SUCCESS) {
        return "";
    }
    wchar_t* text = nullptr;
    ConvertSecurityDescriptorToStringSecurityDescriptorW(descriptor, SDDL_REVISION_1,
                                                         DACL_SECURITY_INFORMATION, &text, nullptr);
    const std::string list = text != nullptr ? Utf8Name(text) : "";
    LocalFree(text);
    LocalFree(descriptor);
    return list;
}

TEST(SafeWriteOnWindows, AFileHeldOpenKeepsItsOldContentAndNothingIsLeftBeside) {
    ScratchDir dir;
    dir.Write("PALVEK.TOP", kOld);
    const HeldOpen reader(dir.File("PALVEK.TOP"));
    ASSERT_TRUE(reader.held());
    const auto failure = WriteFileSafely(dir.File("PALVEK.TOP"), kNew);
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->step, WriteStep::Rename);
    EXPECT_EQ(failure->error, EACCES);
    EXPECT_EQ(dir.Read("PALVEK.TOP"), kOld);
    EXPECT_EQ(EntriesIn(dir), 1u);
}

// A scanner or an indexer holds a file for a moment: the replace waits for it that long.
TEST(SafeWriteOnWindows, AFileHeldOpenForAMomentIsReplacedOnceItIsLetGo) {
    ScratchDir dir;
    dir.Write("PALVEK.TOP", kOld);
    auto reader = std::make_unique<HeldOpen>(dir.File("PALVEK.TOP"));
    std::thread letGo([&reader] {
        std::this_thread::sleep_for(kScannerHolds);
        reader.reset();
    });
    const auto failure = WriteFileSafely(dir.File("PALVEK.TOP"), kNew);
    letGo.join();
    EXPECT_FALSE(failure) << DescribeWriteFailure(*failure);
    EXPECT_EQ(dir.Read("PALVEK.TOP"), kNew);
}

// The game's own save of a file that cannot be replaced ends with access denied, as DOS did.
TEST(SafeWriteOnWindows, TheGamesSaveOfAFileHeldOpenIsAccessDenied) {
    ScratchDir dir;
    dir.Write("PALVEK.CFG", kOld);
    const HeldOpen reader(dir.File("PALVEK.CFG"));
    try {
        ReplaceFile(dir.File("PALVEK.CFG"), kNew.data(), static_cast<int32_t>(kNew.size()));
        ADD_FAILURE() << "the save went through";
    } catch (const ProgramHalt& halt) {
        EXPECT_EQ(halt.code, kErrorAccessDenied);
    }
    EXPECT_EQ(dir.Read("PALVEK.CFG"), kOld);
}

TEST(SafeWriteOnWindows, AReadOnlyFileIsRefusedAndKept) {
    ScratchDir dir;
    dir.Write("PALVEK.TOP", kOld);
    SetFileAttributesW(WideName(dir.File("PALVEK.TOP")).c_str(), FILE_ATTRIBUTE_READONLY);
    const auto failure = WriteFileSafely(dir.File("PALVEK.TOP"), kNew);
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->step, WriteStep::Open);
    EXPECT_EQ(failure->error, EACCES);
    SetFileAttributesW(WideName(dir.File("PALVEK.TOP")).c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(dir.Read("PALVEK.TOP"), kOld);
    EXPECT_EQ(EntriesIn(dir), 1u);
}

struct Attributes {
    const char* what;
    DWORD before;  // 0: no file before
    DWORD after;
};

class SafeWriteAttributesOnWindows : public testing::TestWithParam<Attributes> {};

// The new file is made hidden under its temporary name; it leaves that behind, and takes
// whatever the old file had.
TEST_P(SafeWriteAttributesOnWindows, AreTheOldFilesOrNone) {
    ScratchDir dir;
    const std::string target = dir.File("PALVEK.TOP");
    if (GetParam().before != 0) {
        dir.Write("PALVEK.TOP", kOld);
        SetFileAttributesW(WideName(target).c_str(), GetParam().before);
    }
    ASSERT_FALSE(WriteFileSafely(target, kNew));
    EXPECT_EQ(dir.Read("PALVEK.TOP"), kNew);
    EXPECT_EQ(AttributesOf(target) & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM),
              GetParam().after);
}

INSTANTIATE_TEST_SUITE_P(
    Files, SafeWriteAttributesOnWindows,
    testing::Values(Attributes{"new file", 0, 0},
                    Attributes{"plain file", FILE_ATTRIBUTE_NORMAL, 0},
                    Attributes{"hidden file", FILE_ATTRIBUTE_HIDDEN, FILE_ATTRIBUTE_HIDDEN},
                    Attributes{"hidden system file", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM,
                               FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM}),
    [](const auto& info) { return NameOfWords(info.param.what); });

// An access list of its own, not inherited from the folder: the player's choice stays.
TEST(SafeWriteOnWindows, AReplacedFileKeepsTheAccessListItWasGiven) {
    ScratchDir dir;
    const std::string target = dir.File("PALVEK.TOP");
    dir.Write("PALVEK.TOP", kOld);
    PSECURITY_DESCRIPTOR given = nullptr;
    ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(
        L"D:P(A;;FA;;;WD)(A;;FR;;;BU)", SDDL_REVISION_1, &given, nullptr));
    BOOL present = FALSE;
    BOOL defaulted = FALSE;
    PACL access = nullptr;
    GetSecurityDescriptorDacl(given, &present, &access, &defaulted);
    ASSERT_EQ(SetNamedSecurityInfoW(WideName(target).data(), SE_FILE_OBJECT,
                                    DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                                    nullptr, nullptr, access, nullptr),
              static_cast<DWORD>(ERROR_SUCCESS));
    LocalFree(given);
    const std::string before = AccessListOf(target);
    ASSERT_NE(before, "");
    ASSERT_FALSE(WriteFileSafely(target, kNew));
    EXPECT_EQ(dir.Read("PALVEK.TOP"), kNew);
    EXPECT_EQ(AccessListOf(target), before);
}

struct Refusal {
    const char* what;
    int error;
    WriteStep step;
    size_t entriesAfter;
};

class SafeWriteRefusesOnWindows : public testing::TestWithParam<Refusal> {};

TEST_P(SafeWriteRefusesOnWindows, TargetsItCannotReplace) {
    ScratchDir dir;
    const std::string what = GetParam().what;
    std::string target = dir.File("target");
    if (what == "directory") {
        fs::create_directory(PathOf(target));
    } else {
        target = dir.File("missing\\target");
    }
    const auto failure = WriteFileSafely(target, kNew);
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->error, GetParam().error);
    EXPECT_EQ(failure->step, GetParam().step);
    EXPECT_EQ(EntriesIn(dir), GetParam().entriesAfter);
}

INSTANTIATE_TEST_SUITE_P(Targets, SafeWriteRefusesOnWindows,
                         testing::Values(Refusal{"directory", EISDIR, WriteStep::Open, 1},
                                         Refusal{"missing directory", ENOENT, WriteStep::Create,
                                                 0}),
                         [](const auto& info) { return NameOfWords(info.param.what); });

// The device NUL is written to as it is, as /dev/null on Linux.
TEST(SafeWriteOnWindows, TheNullDeviceIsWrittenAsItIs) {
    EXPECT_FALSE(WriteFileSafely("NUL", kNew));
}

// C:\...\dir\PALVEK.TOP with backslashes, from another current folder: the new file is made
// beside the target, so a failed replace leaves nothing in either folder.
TEST(SafeWriteOnWindows, ANameWithADriveAndBackslashesGetsItsNewFileBesideIt) {
    ScratchDir dir;
    ScratchDir elsewhere;
    fs::create_directory(PathOf(dir.File("sub")));
    std::string target = dir.path() + "\\sub\\PALVEK.TOP";
    for (char& c : target) {
        c = c == '/' ? '\\' : c;
    }
    ASSERT_EQ(target[1], ':');
    const fs::path started = fs::current_path();
    fs::current_path(PathOf(elsewhere.path()));
    dir.Write("sub/PALVEK.TOP", kOld);
    {
        const HeldOpen reader(target);
        EXPECT_TRUE(WriteFileSafely(target, kNew).has_value());
    }
    EXPECT_FALSE(WriteFileSafely(target, kNew));
    fs::current_path(started);
    EXPECT_EQ(dir.Read("sub/PALVEK.TOP"), kNew);
    EXPECT_EQ(EntriesIn(elsewhere), 0u);
    EXPECT_EQ(
        std::distance(fs::directory_iterator(PathOf(dir.File("sub"))), fs::directory_iterator()),
        1);
}

TEST(DirectoryLockOnWindows, ASecondHolderWaitsUntilTheFirstLetsGo) {
    ScratchDir dir;
    std::atomic<bool> secondHolds = false;
    std::thread second;
    {
        const DirectoryLock first(dir.File("PALVEK.TOP"));
        second = std::thread([&] {
            const DirectoryLock lock(dir.File("PALVEK.CFG"));
            secondHolds = true;
        });
        std::this_thread::sleep_for(kLockHeld);
        EXPECT_FALSE(secondHolds) << "the second holder did not wait";
    }
    second.join();
    EXPECT_TRUE(secondHolds);
    EXPECT_NE(AttributesOf(dir.File("PALVEK.LCK")) & FILE_ATTRIBUTE_HIDDEN, 0u);
}

}  // namespace
