// Whole-program runs of the tests of the game's files, started as Linux starts programs.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "support/file_runs.h"

extern char** environ;

namespace {

std::string NameOf(const std::string& setting) {
    return setting.substr(0, setting.find('='));
}

// Drops an inherited setting that extra names again, so that the old value cannot win over the
// added one: with A=1 inherited and A=2 in extra, only A=2 is passed on.
std::vector<std::string> Environment(const std::vector<std::string>& extra) {
    std::vector<std::string> env;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string setting = *entry;
        bool replaced = false;
        for (const auto& add : extra) {
            replaced = replaced || NameOf(add) == NameOf(setting);
        }
        if (!replaced) {
            env.push_back(setting);
        }
    }
    env.insert(env.end(), extra.begin(), extra.end());
    return env;
}

// The pointers lead into the strings' own buffers, so strings must outlive them unchanged; exec
// finds the end of the list by the final null.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (auto& s : strings) {
        pointers.push_back(s.data());
    }
    pointers.push_back(nullptr);
    return pointers;
}

}  // namespace

pid_t StartPalvek(const Launch& launch, const std::string& errFile) {
    std::vector<std::string> argv = launch.command;
    argv.push_back(launch.program);
    argv.insert(argv.end(), launch.args.begin(), launch.args.end());
    std::vector<std::string> env = Environment(launch.env);
    // Both lists are built before fork: in the child of a process with several threads, such as
    // those of RunInParallel, allocating could wait forever on a lock that another thread held.
    auto argp = Pointers(argv);
    auto envp = Pointers(env);
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int null = ::open("/dev/null", O_RDWR);
        // Opened before the chdir, so a relative errFile counts from the test's directory, where
        // WaitForPalvek later reads it.
        const int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        ::dup2(null, 0);
        ::dup2(null, 1);
        ::dup2(err, 2);
        if (!launch.directory.empty() && ::chdir(launch.directory.c_str()) != 0) {
            ::_exit(127);
        }
        ::execvpe(argp[0], argp.data(), envp.data());
        ::_exit(127);
    }
    return pid;
}

Ended WaitForPalvek(pid_t pid, const std::string& errFile, int limitMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    Ended ended;
    int status = 0;
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            // The blocking waitpid after SIGKILL has collected the program, so no zombie is left
            // and signal normally comes out as SIGKILL.
            ended.timedOut = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    ended.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    ended.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    ended.err = ReadText(errFile);
    return ended;
}

bool EndsWithin(pid_t pid, int limitMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    while (std::chrono::steady_clock::now() < deadline) {
        // Zeroed because waitid also returns 0 when nothing has ended yet; si_pid is then 0 and
        // the comparison fails. WNOWAIT leaves the status to be collected by a later
        // WaitForPalvek.
        siginfo_t info{};
        if (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
            info.si_pid == pid) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return false;
}

bool WaitUntilStopped(pid_t pid, int limitMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        // WUNTRACED reports a stop as well as an end. An end is collected here, so its status is
        // gone for a later WaitForPalvek; a stopped program can still be waited for.
        const pid_t changed = ::waitpid(pid, &status, WNOHANG | WUNTRACED);
        if (changed == pid) {
            return WIFSTOPPED(status);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return false;
}

std::vector<std::string> ShimEnvironment(const std::vector<std::string>& settings) {
    std::vector<std::string> env = {"LD_PRELOAD=" PALVEK_FAULT_SHIM};
    // A sanitizer build wants its runtime first; the shim only passes calls on.
    const char* asan = std::getenv("ASAN_OPTIONS");
    // Environment replaces the inherited ASAN_OPTIONS with this one, so the old options are
    // carried along: detect_leaks=0 becomes detect_leaks=0:verify_asan_link_order=0.
    env.push_back(std::string("ASAN_OPTIONS=") + (asan != nullptr ? asan : "") +
                  ":verify_asan_link_order=0");
    env.insert(env.end(), settings.begin(), settings.end());
    return env;
}
