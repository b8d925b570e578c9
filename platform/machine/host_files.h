// The host system's file calls that the machine's files stand on: the same few promises on
// every system, each failure an errno number (Windows' own errors are turned into theirs), so
// that the DOS files and their texts are written once.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// What a name stands for on the disk.
struct HostEntry {
    bool regular = false;  // a plain file: not a directory, a device or a pipe
    bool directory = false;
    bool readOnly = false;  // nobody may write it: no write permission bit, or DOS's read-only
                            // attribute
    uint64_t size = 0;      // of a regular file
};

// Looks at the entry of a name, after its symbolic links when followLinks: 0, or the error
// (ENOENT when there is none).
int LookAtEntry(const std::string& name, bool followLinks, HostEntry& entry);

// Opens an existing entry for reading, and for writing too when asked, and says what it is.
// The open never waits (for the writer of a pipe) and never makes a terminal the program's.
// Without followLinks a symbolic link of the name is not opened (ELOOP). The handle, or -1
// with the error in error.
int OpenEntry(const std::string& name, bool forWriting, HostEntry& entry, int& error,
              bool followLinks = true);

// Reads up to count bytes from the handle's position, fewer only at the end of the file: the
// number read, or -1 with the error in error.
int64_t ReadUpTo(int handle, void* buffer, size_t count, int& error);

// 0, or the error of the close.
int CloseEntry(int handle);

// The program's own file, such as /usr/games/palvek; empty when the system does not say.
std::string ProgramFile();

// True for the errors that say there is no room: a full disk, a used-up quota, a file-size
// limit.
bool IsNoRoomError(int error);

// Plain words for an error number, such as "the disk is full".
std::string DescribeSystemError(int error);
