/*
 * Reads and writes small files under limits, turning each failure into a result or one line on
 * stderr instead of an exception of its own. ReadSmallFile opens first and judges the open handle,
 * so the checks and the bytes concern the same file. ReadPortFile adds the check of the directory
 * and the messages; SavePortFile prepares the directory before it writes. Callers take a path from
 * PortFilePath, which may be empty.
 */
#include "platform/run/port_file.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <set>
#include <span>

#include "platform/machine/host_files.h"
#include "platform/machine/safe_write.h"
#include "platform/machine/utf8_path.h"
#include "platform/run/user_dirs.h"

namespace fs = std::filesystem;

namespace {

// An unfit directory is said once, however many of its files are read.
bool DirectoryFit(const fs::path& dir) {
    // Lasts for the whole process; insert gives true only the first time a directory is added,
    // which is what limits the message to one.
    static std::set<std::string> reported;
    const auto unfit = UnfitPrivateDirectory(dir);
    if (unfit && reported.insert(Utf8Of(dir)).second) {
        std::fprintf(stderr, "palvek: ignoring the files in %s: %s\n", Utf8Of(dir).c_str(),
                     unfit->c_str());
    }
    return !unfit;
}

SmallFile Found(SmallFile::Found found, int error = 0) {
    SmallFile file;
    file.found = found;
    file.error = error;
    return file;
}

}  // namespace

std::string PortFilePath(std::string_view name) {
    const fs::path dir = PortDirectory();
    return dir.empty() ? std::string() : Utf8Of(dir / PathOf(name));
}

void IgnorePortFile(const std::string& path, std::string_view why) {
    // A string_view need not end in a NUL, so its length goes along as the precision.
    std::fprintf(stderr, "palvek: ignoring %s: %.*s\n", path.c_str(), static_cast<int>(why.size()),
                 why.data());
}

// A pipe of the name must not hold the open, nor a terminal become the program's.
SmallFile ReadSmallFile(const std::string& path, size_t maxBytes, bool followLinks) {
    HostEntry entry;
    int error = 0;
    const int handle = OpenEntry(path, false, entry, error, followLinks);
    if (handle < 0) {
        if (error == ENOENT) {
            return Found(SmallFile::Missing);
        }
        // ELOOP means a link of this name only when links are not followed. When they are, it is a
        // failure like others, and the error number is kept for the message.
        return Found(!followLinks && error == ELOOP ? SmallFile::Link : SmallFile::Unreadable,
                     error);
    }
    SmallFile read = Found(SmallFile::Read);
    if (!entry.regular) {
        read = Found(SmallFile::NotRegular);
    } else if (entry.size > maxBytes) {
        read = Found(SmallFile::TooLarge);
    } else {
        // With maxBytes 8192 the buffer holds 8193 bytes: a read of 8192 is accepted, while 8193
        // shows that the file outgrew the size seen at the open.
        read.bytes.resize(maxBytes + 1);
        const int64_t n = ReadUpTo(handle, read.bytes.data(), read.bytes.size(), error);
        if (n < 0) {
            read = Found(SmallFile::Unreadable, error);
        } else if (static_cast<size_t>(n) > maxBytes) {
            read = Found(SmallFile::TooLarge);
        } else {
            read.bytes.resize(static_cast<size_t>(n));
        }
    }
    // Every path after a successful open comes through here, so the handle is closed whatever was
    // found.
    CloseEntry(handle);
    return read;
}

std::string DescribeSmallFile(const SmallFile& file, size_t maxBytes) {
    switch (file.found) {
        case SmallFile::Read:
            return "it was read";
        case SmallFile::Missing:
            return "it is missing";
        case SmallFile::Link:
            return "it is a symbolic link";
        case SmallFile::NotRegular:
            return "it is not a regular file";
        case SmallFile::TooLarge:
            return "it is larger than " + std::to_string(maxBytes) + " bytes";
        case SmallFile::Unreadable:
            return DescribeSystemError(file.error);
    }
    // Reached only by a value that is none of the enumerators.
    return {};
}

std::optional<std::string> ReadPortFile(const std::string& path, size_t maxBytes) {
    SmallFile file = ReadSmallFile(path, maxBytes);
    // Tested before the directory, so that an absent file stays silent even where the directory is
    // unfit.
    if (file.found == SmallFile::Missing) {
        return std::nullopt;
    }
    if (!DirectoryFit(PathOf(path).parent_path())) {
        return std::nullopt;
    }
    if (file.found != SmallFile::Read) {
        IgnorePortFile(path, DescribeSmallFile(file, maxBytes));
        return std::nullopt;
    }
    // The move is needed because a member of a local is not moved implicitly; without it the bytes
    // would be copied.
    return std::move(file.bytes);
}

bool SavePortFile(const std::string& path, std::string_view bytes) {
    // PortFilePath gives an empty path when there is no directory to use; nothing is printed then.
    if (path.empty()) {
        return false;
    }
    if (auto unfit = MakePrivateDirectory(PathOf(path).parent_path())) {
        std::fprintf(stderr, "palvek: %s is not saved: %s\n", path.c_str(), unfit->c_str());
        return false;
    }
    const auto failure = WriteFileSafely(
        path, std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    if (failure) {
        std::fprintf(stderr, "palvek: %s %s\n", path.c_str(),
                     DescribeWriteFailure(*failure).c_str());
    }
    return !failure;
}
