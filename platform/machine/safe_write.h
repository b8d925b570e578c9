// Writing a whole file so that a crash, a full disk or a second program never leaves it
// short: afterwards the file holds its old content or the new one, nothing between.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "platform/machine/directory_lock.h"
#include "platform/machine/write_failure.h"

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

// The file a path names after following its symbolic links; the path itself when it is no
// link, and the name a dangling link points to when that does not exist.
std::string FollowLinks(const std::string& path);
