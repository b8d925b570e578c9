// The run-time errors that end the program, with their exit codes.
#pragma once
#include <string>

inline constexpr int kErrorFileNotFound = 2;
inline constexpr int kErrorAccessDenied = 5;
inline constexpr int kErrorReadPastEnd = 100;
inline constexpr int kErrorDiskFull = 101;
inline constexpr int kErrorOutOfMemory = 203;

// Reports "Runtime error CODE: FILE what" on stderr and ends the program with the code.
[[noreturn]] void RunTimeError(int code, const std::string& file, const std::string& what);
