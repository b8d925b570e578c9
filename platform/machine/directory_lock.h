// The lock that lets programs sharing a directory take turns with a file they read and write
// back.
#pragma once
#include <string>

// Held while a program reads a file and writes it back: programs that share the directory of
// the file (after its links) take turns. Where the directory cannot be locked (a file system
// without locks), the holder goes on alone; every write is still whole. A lock another program
// keeps for 10 s, or for 1 s more once the hooks say the run is asked to end, is not waited
// for any longer: one line on stderr says so, and the holder goes on without it. On Linux the
// directory itself is locked, on Windows, where a folder cannot be, the hidden file PALVEK.LCK
// in it.
class DirectoryLock {
  public:
    explicit DirectoryLock(const std::string& path);
    ~DirectoryLock();
    DirectoryLock(const DirectoryLock&) = delete;
    DirectoryLock& operator=(const DirectoryLock&) = delete;

  private:
    int handle_ = -1;
};

// Each system's lock, which DirectoryLock waits for: a handle on what is locked for the
// directory of path, or -1 where there is nothing to lock; one try at the lock that never waits;
// the close that gives the lock up.
enum class LockTry { Had, Busy, Unsupported };
int OpenDirectoryLock(const std::string& path);
LockTry TryDirectoryLock(int handle);
void CloseDirectoryLock(int handle);
