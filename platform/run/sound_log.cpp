/*
 * Gathers the lines in gPending and hands them to the file a block at a time. OpenSoundLog starts
 * the shared state afresh, the logging calls do nothing while no file is open, and CloseSoundLog
 * writes the rest. A failure stays on record after the close, until the next open.
 */
#include "platform/run/sound_log.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <string_view>

namespace {

// Written out whenever this much has gathered.
constexpr size_t kBlockBytes = 64 * 1024;
// Room for a 64-bit number.
constexpr size_t kNumberChars = 20;

std::FILE* gFile = nullptr;
std::string gPending;
bool gFailed = false;
int gError = 0;

void NoteFailure() {
    if (!gFailed) {
        gError = errno;
    }
    gFailed = true;
}

void WritePending() {
    if (std::fwrite(gPending.data(), 1, gPending.size(), gFile) != gPending.size()) {
        NoteFailure();
    }
    // Dropped even when the write failed, so the buffer cannot grow without end.
    gPending.clear();
}

template <typename Number>
std::string_view Digits(char (&room)[kNumberChars], Number n) {
    const char* end = std::to_chars(room, room + kNumberChars, n).ptr;
    return std::string_view(room, static_cast<size_t>(end - room));
}

void AddLine(uint64_t ms, std::string_view what) {
    char room[kNumberChars];
    gPending += Digits(room, ms);
    gPending += ' ';
    gPending += what;
    gPending += '\n';
    if (gPending.size() >= kBlockBytes) {
        WritePending();
    }
}

}  // namespace

bool OpenSoundLog(const std::string& path) {
    gFile = std::fopen(path.c_str(), "wb");
    gFailed = gFile == nullptr;
    gError = gFailed ? errno : 0;
    gPending.clear();
    // A line takes at most 20 + 1 + 11 + 1 = 33 bytes and a flush comes at 65536, so the text
    // never outgrows this room.
    gPending.reserve(2 * kBlockBytes);
    return gFile != nullptr;
}

void LogTone(uint64_t ms, int32_t hz) {
    if (gFile == nullptr) {
        return;
    }
    char room[kNumberChars];
    AddLine(ms, Digits(room, hz));
}

void LogSpeakerOff(uint64_t ms) {
    if (gFile == nullptr) {
        return;
    }
    AddLine(ms, "off");
}

int SoundLogError() {
    return gFailed ? gError : 0;
}

bool CloseSoundLog() {
    if (gFile == nullptr) {
        return !gFailed;
    }
    WritePending();
    // fclose writes out stdio's own buffer, so a full disk may show only here.
    if (std::fclose(gFile) != 0) {
        NoteFailure();
    }
    gFile = nullptr;
    return !gFailed;
}
