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
// Thrown from a wait when the player closes the window or presses Ctrl+C.
struct WindowClosed {};
