#include "platform/run/keyscript_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/run/quoted.h"

namespace {

// Reads the whole file into text; the reason when it is no file a script can be read from.
std::optional<std::string> ReadKeyScriptFile(const std::string& path, std::string& text) {
    // Without O_NONBLOCK, opening a FIFO waits for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return std::string(std::strerror(errno));
    }
    struct stat st {};
    std::optional<std::string> why;
    if (::fstat(fd, &st) != 0) {
        why = std::strerror(errno);
    } else if (!S_ISREG(st.st_mode)) {
        why = "it is not a regular file";
    } else if (static_cast<uint64_t>(st.st_size) > kMaxKeyScriptBytes) {
        why = "it is larger than 16 MB";
    } else {
        // One byte more than the limit tells a file that grew meanwhile.
        text.resize(static_cast<size_t>(st.st_size) + 1);
        size_t got = 0;
        for (ssize_t n;
             got < text.size() && (n = ::read(fd, &text[got], text.size() - got)) != 0;) {
            if (n < 0 && errno != EINTR) {
                why = std::strerror(errno);
                break;
            }
            got += n > 0 ? static_cast<size_t>(n) : 0;
        }
        text.resize(got);
        if (!why && got > static_cast<size_t>(st.st_size)) {
            why = "it grew while it was read";
        }
    }
    ::close(fd);
    return why;
}

}  // namespace

std::optional<std::string> LoadKeyScriptFile(const std::string& path, KeyScript& script) {
    std::string text;
    if (auto why = ReadKeyScriptFile(path, text)) {
        return "cannot read the key script " + Quoted(path) + ": " + *why;
    }
    try {
        script = ParseKeyScript(text);
    } catch (const ScriptError& e) {
        return Quoted(path) + " line " + std::to_string(e.line) + ": '" + Quoted(e.token) + "' " +
               e.reason;
    }
    return std::nullopt;
}
