// DOS-like files in the current directory, failing with the run-time errors of DOS.
#pragma once
#include <cstdint>
#include <string>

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
// directory or a file whose permission bits deny writing, whoever runs the program).
void ResetFile(DosFile& file, const std::string& name, int32_t recordSize);
// Creates the file, or truncates it when it exists.
void RewriteFile(DosFile& file, const std::string& name, int32_t recordSize);
// Reads exactly count records; a file too short fails with error 100.
void ReadRecords(DosFile& file, void* buffer, int32_t count);
// Writes count records; a full disk fails with error 101.
void WriteRecords(DosFile& file, const void* buffer, int32_t count);
void CloseFile(DosFile& file);
// Renames a closed file over another, replacing it in one step.
void RenameFile(const std::string& from, const std::string& to);

// Writes a whole file in one step: the bytes go to a file beside it, which replaces the old
// one only when it is complete, so a failed write (error 101) leaves the old file whole. An
// existing directory or read-only file of the name fails with error 5, as opening it would.
void ReplaceFile(const std::string& name, const void* bytes, int32_t count);
