/*
 * Prints one line to stderr, flushes it, then leaves through HaltProgram's exception, so callers
 * never get control back.
 */
#include "platform/machine/runtime_error.h"

#include <cstdio>

#include "platform/machine/program.h"

void RunTimeError(int code, const std::string& file, const std::string& what) {
    std::string line = "Runtime error " + std::to_string(code) + ": ";
    if (!file.empty()) {
        line += file + " ";
    }
    line += what;
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
    HaltProgram(code);
}
