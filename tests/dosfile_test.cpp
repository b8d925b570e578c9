// DOS files: the existence test, and every run-time error an open, read or write can end in.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/machine/dosfile.h"
#include "platform/machine/program.h"
#include "platform/machine/runtime_error.h"
#include "support/file_runs.h"
#include "support/test_support.h"

namespace {

// Root passes the permission checks that stop other users, so an expected result can depend on who
// runs the tests.
bool RunningAsRoot() {
    return ::geteuid() == 0;
}

// The run-time error code that an action ends the program with; 0 when it ends normally.
int ErrorCode(const std::function<void()>& action) {
    try {
        action();
    } catch (const ProgramHalt& halt) {
        return halt.code;
    }
    return 0;
}

// Runs an action in a child process whose files may grow to limit bytes, as a full disk
// lets them; returns the child's exit code (the run-time error code, or 0).
int ErrorCodeOnFullDisk(rlim_t limit, const std::function<void()>& action) {
    // A lowered hard limit cannot be raised again by an ordinary process, so it is set in a child
    // and the tests go on without it. The child leaves through _exit, which runs no destructors or
    // exit handlers, so the scratch directory stays for the parent to examine.
    const pid_t child = ::fork();
    if (child == 0) {
        // By default this signal kills the process that writes past the limit; when it is ignored,
        // the write fails with an error instead.
        std::signal(SIGXFSZ, SIG_IGN);  // as the program does at start
        const rlimit rl = {limit, limit};
        ::setrlimit(RLIMIT_FSIZE, &rl);
        ::_exit(ErrorCode(action));
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // A child killed by a signal gives -1, which matches no run-time error code.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::vector<uint8_t> Bytes(size_t count, uint8_t value) {
    return std::vector<uint8_t>(count, value);
}

class DosFiles : public testing::Test {
  protected:
    void SetUp() override {
        // Each file is written before its permissions are taken away, since afterwards an ordinary
        // user could not write it.
        dir.Write("plain", Bytes(30, 7));
        dir.Write("readonly", Bytes(30, 7));
        ::chmod(dir.File("readonly").c_str(), 0444);
        dir.Write("noaccess", Bytes(30, 7));
        ::chmod(dir.File("noaccess").c_str(), 0);
        dir.Write("writeonly", Bytes(30, 7));
        ::chmod(dir.File("writeonly").c_str(), 0200);
        std::filesystem::create_directory(dir.File("folder"));
    }
    ScratchDir dir;
    DosFile file;
};

TEST_F(DosFiles, AnyEntryExistsOnlyAMissingNameDoesNot) {
    EXPECT_EQ(FindDirectoryEntry(dir.File("plain")), 0);
    EXPECT_EQ(FindDirectoryEntry(dir.File("folder")), 0);
    // Finding a name needs access to the directory and not to the file, so a file nobody may read
    // still exists.
    EXPECT_EQ(FindDirectoryEntry(dir.File("noaccess")), 0);
    EXPECT_EQ(FindDirectoryEntry(dir.File("missing")), kDosNoMoreFiles);
    // A path that leads through a plain file counts as missing, not as an error of its own.
    EXPECT_EQ(FindDirectoryEntry(dir.File("plain/below")), kDosNoMoreFiles);
}

// With create set the case goes through ReplaceFile, otherwise through ResetFile; code 0 means the
// call must succeed.
struct OpenCase {
    std::string name;
    std::string file;
    bool create;
    int code;
};

class DosFileOpen : public DosFiles, public testing::WithParamInterface<OpenCase> {};

TEST_P(DosFileOpen, FailsWithItsDosError) {
    const OpenCase& c = GetParam();
    const std::string path = dir.File(c.file);
    testing::internal::CaptureStderr();
    // A failing ResetFile leaves the action by exception, so CloseFile runs only for a file that
    // was opened.
    const int code = ErrorCode([&] {
        if (c.create) {
            const uint8_t byte = 1;
            ReplaceFile(path, &byte, 1);
        } else {
            ResetFile(file, path, 1);
            CloseFile(file);
        }
    });
    const std::string report = testing::internal::GetCapturedStderr();
    EXPECT_EQ(code, c.code) << "as root: " << RunningAsRoot();
    if (c.code != 0) {
        EXPECT_NE(report.find("Runtime error " + std::to_string(c.code)), std::string::npos)
            << report;
        EXPECT_NE(report.find(path), std::string::npos) << report;
        EXPECT_EQ(report.find('\n'), report.size() - 1) << "one line: " << report;
    }
}

// A file without any write bit is read-only for everyone, root included.
INSTANTIATE_TEST_SUITE_P(
    Errors, DosFileOpen,
    testing::Values(OpenCase{"ResetExisting", "plain", false, 0},
                    OpenCase{"ResetMissing", "missing", false, kErrorFileNotFound},
                    OpenCase{"ResetInMissingDirectory", "nodir/x", false, kErrorFileNotFound},
                    OpenCase{"ResetDirectory", "folder", false, kErrorAccessDenied},
                    OpenCase{"ResetReadOnly", "readonly", false, kErrorAccessDenied},
                    OpenCase{"ResetNoPermissions", "noaccess", false, kErrorAccessDenied},
                    OpenCase{"RewriteMissing", "new", true, 0},
                    OpenCase{"RewriteDirectory", "folder", true, kErrorAccessDenied},
                    OpenCase{"RewriteReadOnly", "readonly", true, kErrorAccessDenied},
                    OpenCase{"RewriteInMissingDirectory", "nodir/x", true, kErrorFileNotFound}),
    [](const testing::TestParamInfo<OpenCase>& info) { return info.param.name; });

// With write permission but no read permission only root may open the file.
TEST_F(DosFiles, WriteOnlyFileOpensOnlyForRoot) {
    const int code = ErrorCode([&] {
        ResetFile(file, dir.File("writeonly"), 1);
        CloseFile(file);
    });
    // ResetFile opens for reading and writing alike: the read-only file is refused above, and here
    // the missing read permission is enough for an ordinary user.
    EXPECT_EQ(code, RunningAsRoot() ? 0 : kErrorAccessDenied);
}

struct ReadCase {
    int32_t recordSize;
    std::vector<int32_t> counts;  // read one after the other from a 30-byte file
    int code;
};

class DosFileRead : public DosFiles, public testing::WithParamInterface<ReadCase> {};

// With records of 20 bytes the 30-byte file yields one; a second finds only 10 bytes left and
// fails, whether asked for in the same call or the next. Reading exactly to the end is no error:
// 30 records of one byte succeed, and the read after them fails.
TEST_P(DosFileRead, ExactReadThatFindsTheFileTooShortFailsWith100) {
    // Opened outside ErrorCode, so a failure to open cannot pass for the expected read error.
    ResetFile(file, dir.File("plain"), GetParam().recordSize);
    // Must hold the largest request among the cases, 2 records of 20 bytes, so 40. A new case may
    // ask for at most 64.
    std::vector<uint8_t> buffer(64);
    testing::internal::CaptureStderr();
    const int code = ErrorCode([&] {
        for (int32_t count : GetParam().counts) {
            ReadRecords(file, buffer.data(), count);
        }
    });
    const std::string report = testing::internal::GetCapturedStderr();
    EXPECT_EQ(code, GetParam().code);
    if (code != 0) {
        EXPECT_NE(report.find("Runtime error 100: " + dir.File("plain")), std::string::npos)
            << report;
    }
    // Also reached after a failed read, so CloseFile has to accept a file in that state.
    CloseFile(file);
}

INSTANTIATE_TEST_SUITE_P(Reads, DosFileRead,
                         testing::Values(ReadCase{30, {1}, 0}, ReadCase{10, {3}, 0},
                                         ReadCase{20, {1}, 0}, ReadCase{20, {2}, kErrorReadPastEnd},
                                         ReadCase{20, {1, 1}, kErrorReadPastEnd},
                                         ReadCase{31, {1}, kErrorReadPastEnd},
                                         ReadCase{1, {30, 1}, kErrorReadPastEnd}),
                         [](const auto& info) {
                             // Counts are part of the name because sizes repeat: Size20_Read2 and
                             // Size20_Read1_Read1 would otherwise clash, and test names must be
                             // unique.
                             std::string name = "Size" + std::to_string(info.param.recordSize);
                             for (const int32_t count : info.param.counts) {
                                 name += "_Read" + std::to_string(count);
                             }
                             return name;
                         });

TEST_F(DosFiles, WriteThatFindsTheDiskFullFailsWith101) {
    const std::string path = dir.File("full");
    // 20 bytes against a limit of 10 fail, while 40 bytes against a limit of 40 fit exactly and
    // succeed.
    EXPECT_EQ(ErrorCodeOnFullDisk(10, [&] { ReplaceFile(path, Bytes(20, 1).data(), 20); }),
              kErrorDiskFull);
    EXPECT_EQ(ErrorCodeOnFullDisk(40, [&] { ReplaceFile(path, Bytes(40, 1).data(), 40); }), 0);
}

TEST_F(DosFiles, ReplaceFileWritesTheWholeFileAndLeavesNothingBeside) {
    // Longer than the 30 bytes already in the file, so old content or a partial write would show.
    const auto bytes = Bytes(200, 9);
    ReplaceFile(dir.File("plain"), bytes.data(), 200);
    EXPECT_EQ(dir.Read("plain"), bytes);
    ReplaceFile(dir.File("fresh"), bytes.data(), 200);
    EXPECT_EQ(dir.Read("fresh"), bytes);
    EXPECT_FALSE(LeftBeside(dir.path(), "plain"));
    EXPECT_FALSE(LeftBeside(dir.path(), "fresh"));
}

TEST_F(DosFiles, ReplaceFileKeepsTheOldFileWholeWhenTheDiskIsFull) {
    const auto bytes = Bytes(200, 9);
    // The child inherits the redirected standard error, so its report is captured here in the
    // parent.
    testing::internal::CaptureStderr();
    EXPECT_EQ(ErrorCodeOnFullDisk(100, [&] { ReplaceFile(dir.File("plain"), bytes.data(), 200); }),
              kErrorDiskFull);
    const std::string report = testing::internal::GetCapturedStderr();
    EXPECT_EQ(dir.Read("plain"), Bytes(30, 7));
    EXPECT_FALSE(LeftBeside(dir.path(), "plain"));
    // The report names the file asked for, whatever file the bytes were being written to.
    EXPECT_NE(report.find("Runtime error 101: " + dir.File("plain")), std::string::npos) << report;
}

TEST_F(DosFiles, ReplaceFileRefusesADirectoryOrAReadOnlyFile) {
    const auto bytes = Bytes(200, 9);
    testing::internal::CaptureStderr();
    EXPECT_EQ(ErrorCode([&] { ReplaceFile(dir.File("folder"), bytes.data(), 200); }),
              kErrorAccessDenied);
    // Write permission on the directory is enough to put another file in the place of a read-only
    // one, so the refusal must come from the file's own permissions.
    EXPECT_EQ(ErrorCode([&] { ReplaceFile(dir.File("readonly"), bytes.data(), 200); }),
              kErrorAccessDenied);
    // Ends the capture and drops the two reports; only the codes and the untouched files matter
    // here.
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(std::filesystem::is_directory(dir.File("folder")));
    EXPECT_EQ(dir.Read("readonly"), Bytes(30, 7));
    EXPECT_FALSE(LeftBeside(dir.path(), "readonly"));
}

}  // namespace
