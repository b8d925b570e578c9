// DOS-like files in the current directory, failing with the run-time errors of DOS.
#pragma once
#include <cstdint>
#include <string>

#include "platform/machine/safe_write.h"

// DOS error code of a directory search that found no entry of the name.
inline constexpr int kDosNoMoreFiles = 18;

struct DosFile {
    int handle = -1;
    std::string name;
    int32_t recordSize = 1;
};

// Searches the current directory for an entry of any kind: 0 when one exists,
// kDosNoMoreFiles when none does, another DOS error code when the search itself failed.
int FindDirectoryEntry(const std::string& name);

// Opens an existing file for reading and writing at its beginning (error 2, or 5 for a
// directory, a pipe, a device, or a file whose permission bits deny writing, whoever runs the
// program). A pipe never makes the open or a read wait.
void ResetFile(DosFile& file, const std::string& name, int32_t recordSize);
// Reads exactly count records; a file too short fails with error 100.
void ReadRecords(DosFile& file, void* buffer, int32_t count);
void CloseFile(DosFile& file);

// Reads the first count bytes of a regular file; false, and no error, when there is no such
// file or it is shorter.
bool ReadFileIfWhole(const std::string& name, void* buffer, int32_t count);

// Writes a whole file in one step: a crash or a failed write leaves the old file or the new
// one, never a short one (a full disk is error 101, a directory that refuses is error 5). An
// existing directory, pipe, device or read-only file of the name fails with error 5, as
// opening it would.
void ReplaceFile(const std::string& name, const void* bytes, int32_t count);
// Replaces the first count bytes of an existing file and keeps the rest, in one step as
// ReplaceFile writes; the file is opened first as ResetFile opens it. A file longer than 64 KB
// keeps nothing after those bytes (one line on stderr says so), in memory or on the disk.
void OverwriteFileStart(const std::string& name, const void* bytes, int32_t count);
