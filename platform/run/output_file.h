// The files a player asks a run to write (screenshots, the record, the sound log): never one
// of the game's own files, written whole, and a run whose output fails says so.
#pragma once
#include <string>
#include <string_view>

// The exit code of a run whose output could not be written (sysexits' EX_IOERR).
inline constexpr int kExitOutputFailed = 74;

// True when the file name is one the game keeps its own data in (PALVEK.* or PALVEC.*, in
// any case, as DOS names are).
bool NamesAGameFile(std::string_view path);
// True when writing the output would write one of the game's own files: its name is one, the
// file its links lead to is one, or it is one of those in the current directory, the game's,
// under another name (a hard link: the same device and inode).
bool LandsOnAGameFile(const std::string& path);

// Writes bytes as the whole content of the output `what` (such as "screenshot") at path;
// false after one line on stderr naming it and what went wrong.
bool WriteOutput(const std::string& what, const std::string& path, std::string_view bytes);

// The one line for an output that failed, with the reason in plain words.
void ReportFailedOutput(const std::string& what, const std::string& path,
                        const std::string& reason);

// Ends the run in order, as a closed window does, with kExitOutputFailed.
[[noreturn]] void EndRunForFailedOutput();
