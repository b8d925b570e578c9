#include "platform/machine/directory_lock.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

#include "platform/machine/machine_hooks.h"

namespace {

// How long a save waits for another program's lock on the directory, and how much longer once
// the run has been asked to end (a signal); the pauses between tries grow to the longest.
constexpr auto kLockPatience = std::chrono::seconds(10);
constexpr auto kLockPatienceWhenEnding = std::chrono::seconds(1);
constexpr auto kFirstLockPause = std::chrono::milliseconds(1);
constexpr auto kLongestLockPause = std::chrono::milliseconds(20);

bool gEndingWithoutLock = false;

// Another game holds the lock only while it saves, a few milliseconds; a holder that keeps it
// far longer (a game stopped with Ctrl+Z in its save, a program that locked the directory on
// purpose) must not hold this game for ever: it goes on without the lock. Its own write is
// still whole, and only the entries of such a holder may be missed.
void ReportLockNotHad(const std::string& path, double waitedSeconds, bool endAsked) {
    std::fprintf(stderr,
                 "palvek: the directory of %s has been locked by another program for %.1f s; %s "
                 "goes on without the lock\n",
                 path.c_str(), waitedSeconds,
                 endAsked ? "the run is asked to end, and" : "the save");
}

}  // namespace

DirectoryLock::DirectoryLock(const std::string& path) {
    handle_ = OpenDirectoryLock(path);
    if (handle_ < 0) {
        return;
    }
    const auto start = std::chrono::steady_clock::now();
    auto deadline = start + kLockPatience;
    bool endAsked = false;
    for (auto pause = kFirstLockPause;; pause = std::min(2 * pause, kLongestLockPause)) {
        const LockTry tried = TryDirectoryLock(handle_);
        if (tried == LockTry::Had) {
            return;
        }
        if (tried == LockTry::Unsupported) {
            break;  // a file system without locks
        }
        const auto now = std::chrono::steady_clock::now();
        if (!endAsked && Hooks().EndAsked()) {
            endAsked = true;
            // Once the run has given the holder its time on the way to its end, the last saves
            // of that end do not wait again.
            deadline = gEndingWithoutLock ? now : std::min(deadline, now + kLockPatienceWhenEnding);
        }
        if (now >= deadline) {
            if (!(endAsked && gEndingWithoutLock)) {
                ReportLockNotHad(path, std::chrono::duration<double>(now - start).count(),
                                 endAsked);
            }
            gEndingWithoutLock = gEndingWithoutLock || endAsked;
            break;
        }
        // The pauses are short: a signal that comes meanwhile is seen on the next turn.
        std::this_thread::sleep_for(pause);
    }
    CloseDirectoryLock(handle_);
    handle_ = -1;
}

DirectoryLock::~DirectoryLock() {
    if (handle_ >= 0) {
        CloseDirectoryLock(handle_);
    }
}
