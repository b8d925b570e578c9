/*
 * Turns a WindowsLaunch into one CreateProcessW call: the arguments are quoted and joined into a
 * single command line, the three standard handles are opened as inheritable files, and the extra
 * settings are put behind a copy of the test's own environment. The parent closes its copies of
 * those handles whether or not the start succeeds, so on success only the process handle is left
 * for the caller. The carriage return filter at the end stands apart and works on bytes already
 * read.
 */
#include "support/windows_process.h"

#include "platform/machine/host_windows.h"

namespace {

// Windows' rules for one argument on a command line, which the C library's start-up reads back:
// quoted, with each backslash before a quote doubled and the quote escaped.
std::wstring Quoted(const std::string& argument) {
    std::wstring quoted = L"\"";
    size_t backslashes = 0;
    for (wchar_t c : WideName(argument)) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // A quote after n backslashes gets 2n + 1 of them: one backslash and a quote become three
        // backslashes and a quote. Before another character the n are written unchanged.
        quoted.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        backslashes = 0;
        quoted += c;
    }
    // Backslashes at the end stand before the closing quote, so they are doubled as well; a
    // directory ending in a backslash would otherwise escape that quote.
    quoted.append(2 * backslashes, L'\\');
    return quoted + L"\"";
}

HANDLE Inherited(const std::string& name, DWORD access, DWORD disposition) {
    // TRUE makes the handle inheritable; CreateProcessW passes on only handles marked so.
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    return CreateFileW(WideName(name).c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                       disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// The test's own environment with the settings added, as CreateProcessW takes it: each
// NAME=value ended by a 0, and a 0 after the last.
std::wstring Environment(const std::vector<std::string>& extra) {
    std::wstring block;
    wchar_t* own = GetEnvironmentStringsW();
    // Each entry ends in a 0, so the step is its length plus one; an empty entry ends the block.
    for (const wchar_t* entry = own; *entry != L'\0'; entry += wcslen(entry) + 1) {
        block.append(entry).push_back(L'\0');
    }
    FreeEnvironmentStringsW(own);
    for (const std::string& setting : extra) {
        block.append(WideName(setting)).push_back(L'\0');
    }
    block.push_back(L'\0');
    return block;
}

}  // namespace

HANDLE StartWindowsProgram(const WindowsLaunch& launch) {
    std::wstring command;
    for (const std::string& argument : launch.arguments) {
        command += (command.empty() ? L"" : L" ") + Quoted(argument);
    }
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = Inherited("NUL", GENERIC_READ, OPEN_EXISTING);
    startup.hStdOutput = Inherited(launch.out, GENERIC_WRITE, CREATE_ALWAYS);
    startup.hStdError = Inherited(launch.err, GENERIC_WRITE, CREATE_ALWAYS);
    std::wstring environment = Environment(launch.env);
    const std::wstring directory = WideName(launch.directory);
    PROCESS_INFORMATION process = {};
    // The program comes from the command line's first argument. The command buffer must be
    // writable, since CreateProcessW may change it, and an empty directory means the test's own.
    const bool started = CreateProcessW(
        nullptr, command.data(), nullptr, nullptr, TRUE, CREATE_UNICODE_ENVIRONMENT,
        environment.data(), directory.empty() ? nullptr : directory.c_str(), &startup, &process);
    for (HANDLE handle : {startup.hStdInput, startup.hStdOutput, startup.hStdError}) {
        CloseHandle(handle);
    }
    if (!started) {
        return nullptr;
    }
    CloseHandle(process.hThread);
    return process.hProcess;
}

std::string WithoutCarriageReturns(const std::vector<uint8_t>& bytes) {
    std::string text;
    for (size_t i = 0; i < bytes.size(); ++i) {
        // Only a CR directly before an LF is dropped, so CR CR LF becomes CR LF and a CR as the
        // last byte stays.
        if (!(bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')) {
            text += static_cast<char>(bytes[i]);
        }
    }
    return text;
}
