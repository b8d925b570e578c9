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

// Up to limit bytes; one more than maxBytes tells a file that grew since it was looked at.
std::optional<std::string> ReadAtMost(int fd, size_t limit) {
    std::string bytes(limit, '\0');
    size_t done = 0;
    while (done < limit) {
        const ssize_t n = ::read(fd, bytes.data() + done, limit - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return std::nullopt;
        }
        if (n == 0) {
            break;
        }
        done += static_cast<size_t>(n);
    }
    bytes.resize(done);
    return bytes;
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

std::optional<std::string> ReadPortFile(const std::string& path, size_t maxBytes) {
    // A pipe of the name must not hold the open, nor a terminal become the program's.
    const Handle file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (file.fd() < 0) {
        if (errno != ENOENT) {
            IgnorePortFile(path, std::strerror(errno));
        }
        return std::nullopt;
    }
    if (!DirectoryFit(fs::path(path).parent_path())) {
        return std::nullopt;
    }
    struct stat st;
    if (::fstat(file.fd(), &st) != 0 || !S_ISREG(st.st_mode)) {
        IgnorePortFile(path, "it is not a regular file");
        return std::nullopt;
    }
    const std::string tooLarge = "it is larger than " + std::to_string(maxBytes) + " bytes";
    if (static_cast<uintmax_t>(st.st_size) > maxBytes) {
        IgnorePortFile(path, tooLarge);
        return std::nullopt;
    }
    auto bytes = ReadAtMost(file.fd(), maxBytes + 1);
    if (!bytes) {
        IgnorePortFile(path, std::strerror(errno));
    } else if (bytes->size() > maxBytes) {
        IgnorePortFile(path, tooLarge);
        bytes.reset();
    }
    return bytes;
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
