#include "platform/run/keyscript_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/run/cp437.h"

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

// A token for a message: bytes that are not text show as \xHH.
std::string Printable(const std::string& token) {
    const bool text = FirstInvalidUtf8(token) == std::string::npos;
    std::string shown;
    for (unsigned char c : token) {
        if (c < ' ' || c == 0x7F || (!text && c >= 0x80)) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            shown += hex;
        } else {
            shown += static_cast<char>(c);
        }
    }
    return shown;
}

}  // namespace

std::optional<std::string> LoadKeyScriptFile(const std::string& path, KeyScript& script) {
    std::string text;
    if (auto why = ReadKeyScriptFile(path, text)) {
        return "cannot read the key script " + path + ": " + *why;
    }
    try {
        script = ParseKeyScript(text);
    } catch (const ScriptError& e) {
        return path + " line " + std::to_string(e.line) + ": '" + Printable(e.token) + "' " +
               e.reason;
    }
    return std::nullopt;
}
