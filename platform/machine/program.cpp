/*
 * Gives the game its parameters through the hooks, flushed console lines, text mode and an exit by
 * exception.
 */
#include "platform/machine/program.h"

#include <cstdio>

#include "platform/machine/clock.h"
#include "platform/machine/machine_hooks.h"
#include "platform/machine/video.h"

int ParamCount() {
    return static_cast<int>(Hooks().Parameters().size());
}

std::string ParamStr(int index) {
    const auto& params = Hooks().Parameters();
    if (index < 1 || index > static_cast<int>(params.size())) {
        return "";
    }
    return params[index - 1];
}

void ConsoleWriteLine(const std::string& line) {
    NotePlatformCall();
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void TextMode80() {
    BiosSetVideoMode(kBiosModeText80);
}

// Throwing instead of calling exit unwinds the stack up to the handler, so destructors on the way
// run.
void HaltProgram(int code) {
    throw ProgramHalt{code};
}
