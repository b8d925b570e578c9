// Times a program the way a shell would start it, without the shell: forks, runs it with its
// output thrown away, waits for it. Prints one line a run: the wall time and the processor
// time (user and system) of the run in microseconds, its page faults and its largest
// resident size in KB. Built for tools/bench.sh.
// usage: palvek_run_timer RUNS PROGRAM [ARGUMENT ...]
#define _GNU_SOURCE
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static long long Microseconds(struct timespec t) {
    return t.tv_sec * 1000000LL + t.tv_nsec / 1000;
}

static long long ProcessorMicroseconds(const struct rusage* usage) {
    return usage->ru_utime.tv_sec * 1000000LL + usage->ru_utime.tv_usec +
           usage->ru_stime.tv_sec * 1000000LL + usage->ru_stime.tv_usec;
}

int main(int argc, char** argv) {
    if (argc < 3 || atoi(argv[1]) < 1) {
        fprintf(stderr, "usage: palvek_run_timer RUNS PROGRAM [ARGUMENT ...]\n");
        return 64;
    }
    const int runs = atoi(argv[1]);
    const int nowhere = open("/dev/null", O_WRONLY | O_CLOEXEC);
    for (int run = 0; run < runs; ++run) {
        struct timespec start, end;
        clock_gettime(CLOCK_MONOTONIC, &start);
        const pid_t child = fork();
        if (child == 0) {
            dup2(nowhere, STDOUT_FILENO);
            execvp(argv[2], argv + 2);
            perror(argv[2]);
            _exit(127);
        }
        int status = 0;
        struct rusage usage;
        if (child < 0 || wait4(child, &status, 0, &usage) != child) {
            perror("palvek_run_timer");
            return 1;
        }
        clock_gettime(CLOCK_MONOTONIC, &end);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            fprintf(stderr, "palvek_run_timer: %s ended with status %d\n", argv[2], status);
            return 1;
        }
        printf("%lld %lld %ld %ld\n", Microseconds(end) - Microseconds(start),
               ProcessorMicroseconds(&usage), usage.ru_minflt + usage.ru_majflt, usage.ru_maxrss);
    }
    return 0;
}
