#include "platform/run/port_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <span>

#include "platform/machine/safe_write.h"
#include "platform/run/user_dirs.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kPortDirectory = "palvek";

// Closes the handle whichever way the read ends.
class Handle {
  public:
    explicit Handle(int fd) : fd_(fd) {}
    ~Handle() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    int fd() const { return fd_; }

  private:
    int fd_;
};

// An unfit directory is said once, however many of its files are read.
bool DirectoryFit(const fs::path& dir) {
    static std::set<std::string> reported;
    const auto unfit = UnfitPrivateDirectory(dir);
    if (unfit && reported.insert(dir.string()).second) {
        std::fprintf(stderr, "palvek: ignoring the files in %s: %s\n", dir.c_str(), unfit->c_str());
    }
    return !unfit;
}

// Up to limit bytes; false, with errno, when a read fails.
bool ReadAtMost(int fd, size_t limit, std::string& bytes) {
    bytes.resize(limit);
    size_t done = 0;
    while (done < limit) {
        const ssize_t n = ::read(fd, bytes.data() + done, limit - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return false;
        }
        if (n == 0) {
            break;
        }
        done += static_cast<size_t>(n);
    }
    bytes.resize(done);
    return true;
}

SmallFile Found(SmallFile::Found found, int error = 0) {
    SmallFile file;
    file.found = found;
    file.error = error;
    return file;
}

}  // namespace

std::string PortFilePath(std::string_view name) {
    const fs::path config = UserConfigHome();
    return config.empty() ? std::string() : (config / kPortDirectory / name).string();
}

void IgnorePortFile(const std::string& path, std::string_view why) {
    std::fprintf(stderr, "palvek: ignoring %s: %.*s\n", path.c_str(), static_cast<int>(why.size()),
                 why.data());
}

SmallFile ReadSmallFile(const std::string& path, size_t maxBytes, bool followLinks) {
    // A pipe of the name must not hold the open, nor a terminal become the program's.
    const int noFollow = followLinks ? 0 : O_NOFOLLOW;
    const Handle file(
        ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | noFollow));
    if (file.fd() < 0) {
        if (errno == ENOENT) {
            return Found(SmallFile::Missing);
        }
        return {
            !followLinks && errno == ELOOP ? SmallFile::Link : SmallFile::Unreadable, {}, errno};
    }
    struct stat st;
    if (::fstat(file.fd(), &st) != 0 || !S_ISREG(st.st_mode)) {
        return Found(SmallFile::NotRegular);
    }
    if (static_cast<uintmax_t>(st.st_size) > maxBytes) {
        return Found(SmallFile::TooLarge);
    }
    SmallFile read = Found(SmallFile::Read);
    if (!ReadAtMost(file.fd(), maxBytes + 1, read.bytes)) {
        return Found(SmallFile::Unreadable, errno);
    }
    if (read.bytes.size() > maxBytes) {
        return Found(SmallFile::TooLarge);
    }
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
            return std::strerror(file.error);
    }
    return {};
}

std::optional<std::string> ReadPortFile(const std::string& path, size_t maxBytes) {
    SmallFile file = ReadSmallFile(path, maxBytes);
    if (file.found == SmallFile::Missing) {
        return std::nullopt;
    }
    if (!DirectoryFit(fs::path(path).parent_path())) {
        return std::nullopt;
    }
    if (file.found != SmallFile::Read) {
        IgnorePortFile(path, DescribeSmallFile(file, maxBytes));
        return std::nullopt;
    }
    return std::move(file.bytes);
}

bool SavePortFile(const std::string& path, std::string_view bytes) {
    if (path.empty()) {
        return false;
    }
    if (auto unfit = MakePrivateDirectory(fs::path(path).parent_path())) {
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
