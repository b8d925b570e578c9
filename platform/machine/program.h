// The program's command line, console, text mode and exit.
#pragma once
#include <string>

// The game's parameters: the command line with the platform's options removed.
int ParamCount();
std::string ParamStr(int index);  // 1-based; empty when out of range

void ConsoleWriteLine(const std::string& line);

// Back to 80x25 colour text mode.
void TextMode80();

// Ends the program with an exit code; the platform finishes its logs and screenshot.
[[noreturn]] void HaltProgram(int code);

// Thrown by HaltProgram and the run-time errors; caught by the program entry.
struct ProgramHalt {
    int code;
};
// The run's orderly end, thrown from a wait: the player closed the window or pressed Ctrl+C, a
// signal came or an output failed. The table is kept as after its last completed entry, then
// the run ends with code (0 for a closed window or Ctrl+C, 128 + n after signal n, 74 after an
// output that failed).
struct OrderlyEnd {
    int code = 0;
};
