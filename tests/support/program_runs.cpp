// What the tests' support asks of the system: a scratch directory and whole-program runs.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "support/test_support.h"

ScratchDir::ScratchDir() {
    char pattern[] = "/tmp/palvek-test-XXXXXX";
    // mkdtemp writes the unique name over the Xs, so the pattern has to be a writable array.
    path_ = ::mkdtemp(pattern);
}

// Does not return: execv replaces the calling process, or _exit ends it with 127 if that fails, so
// a caller that must go on has to fork first.
void ExecPalvekIn(const ScratchDir& dir, const std::vector<std::string>& args) {
    std::vector<std::string> all = {PALVEK_BINARY, "--dir", dir.path()};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) {
        // argv points into the strings of all, so all must not change from here on.
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    ::execv(PALVEK_BINARY, argv.data());
    ::_exit(127);
}

RunResult RunPalvek(const ScratchDir& dir, const std::vector<std::string>& args,
                    const std::string& script) {
    std::string command = "cd '" + dir.path() + "' && '" PALVEK_BINARY "'";
    if (!script.empty()) {
        dir.WriteText("keys.txt", script);
        command += " --headless --keys keys.txt";
    }
    for (const auto& arg : args) {
        command += " '" + arg + "'";
    }
    command += " >'" + dir.File(".stdout") + "' 2>'" + dir.File(".stderr") + "' </dev/null";
    const int status = std::system(command.c_str());
    RunResult result;
    // This is the shell's status; a failed cd skips the program and shows up here as a nonzero
    // code.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    auto slurp = [&](const std::string& name) {
        auto bytes = dir.Read(name);
        return std::string(bytes.begin(), bytes.end());
    };
    result.out = slurp(".stdout");
    result.err = slurp(".stderr");
    return result;
}
