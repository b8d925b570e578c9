// What the platform's Windows files share: the program's UTF-8 names as Windows' wide ones and
// back, and Windows' errors as the errno numbers the rest of the platform speaks.
#pragma once
#include <windows.h>

#include <string>
#include <string_view>

std::wstring WideName(std::string_view utf8);
std::string Utf8Name(std::wstring_view wide);

// Windows' own words for an error, in the language of the system.
std::string WindowsErrorText(DWORD error);

// The errno number nearest to a Windows error (EIO for one that has none).
int ErrnoOf(DWORD error);
// Of GetLastError().
int LastErrno();
