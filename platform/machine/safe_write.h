// Writing a whole file so that a crash, a full disk or a second program never leaves it
// short: afterwards the file holds its old content or the new one, nothing between.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>

// The step of a safe write that failed: Open is the target itself, Create the new file beside
// it.
enum class WriteStep { Open, Create, Write, Sync, Close, Rename, SyncDirectory };

struct WriteFailure {
    WriteStep step;
    int error;         // the operating system's error number
    std::string file;  // the file or directory the step worked on
};

// Replaces the whole content of path with bytes. The bytes go into a new file of a name no
// other program uses, in the target's directory; it is synced, renamed over the target, and
// the directory is synced, so that the rename itself survives a power cut.
// - A symbolic link is written through: the file it names gets the new content.
// - A replaced file keeps its permission bits, its owner and group, and its extended
//   attributes (access control lists among them), where the system lets this program give
//   them.
// - An existing target that this program may not write is refused (EACCES), as writing it in
//   place would be.
// - Where the directory takes no new file, or the disk has no room for one (ENOSPC, EDQUOT)
//   and the target is at least as long as the new bytes, but the target itself may be
//   written, the target is rewritten in place: the new bytes over the old, then cut to their
//   length.
// - A directory that cannot be opened to be synced for want of read permission is said once
//   on stderr and is no failure: the new file is in place.
// - A target that is not a regular file (a device, a pipe) is written as it is.
// On failure nothing of the new content is left behind beside the target.
std::optional<WriteFailure> WriteFileSafely(const std::string& path,
                                            std::span<const uint8_t> bytes);

// Plain words for a failure, such as "could not be written: the disk is full".
std::string DescribeWriteFailure(const WriteFailure& failure);

// The file a path names after following its symbolic links; the path itself when it is no
// link, and the name a dangling link points to when that does not exist.
std::string FollowLinks(const std::string& path);

// Held while a program reads a file and writes it back: programs that share the directory of
// the file (after its links) take turns. Where the directory cannot be locked (a file system
// without locks), the holder goes on alone; every write is still whole. A lock another program
// keeps for 10 s, or for 1 s more once the hooks say the run is asked to end, is not waited
// for any longer: one line on stderr says so, and the holder goes on without it.
class DirectoryLock {
  public:
    explicit DirectoryLock(const std::string& path);
    ~DirectoryLock();
    DirectoryLock(const DirectoryLock&) = delete;
    DirectoryLock& operator=(const DirectoryLock&) = delete;

  private:
    int handle_ = -1;
};
