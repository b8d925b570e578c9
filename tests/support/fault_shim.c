/* Preloaded into the program by the file tests (LD_PRELOAD): it watches the file operations on
 * one of the game's files, and can fail one of them with an error, kill the program with
 * SIGKILL just before or just after one of them, or slow each of them down.
 *
 *   PALVEK_SHIM_FILE=PALVEK.TOP   watch paths that contain this text, their handles, and the
 *                                 syncs of directories
 *   PALVEK_SHIM_FAIL=OP:ERRNO:N   the N-th watched OP (open, write, fsync, rename, close)
 *                                 fails with ERRNO (a number) without being done; only opens
 *                                 that create (O_CREAT) and closes of handles written through
 *                                 count, the steps of a save
 *   PALVEK_SHIM_KILL_AT=M         SIGKILL at moment M: moment 2k-1 is just before the k-th
 *                                 watched operation, moment 2k just after it
 *   PALVEK_SHIM_STOP_AT=M         stop (SIGSTOP) at moment M, until the test continues it
 *   PALVEK_SHIM_SLOW_US=U         sleep U microseconds before every watched operation
 *   PALVEK_SHIM_REPORT=PATH       at exit, write the number of watched operations there
 */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

enum { kMaxHandles = 1024 };

static int watchedHandle[kMaxHandles];
static long operations;
static long opCount[5];
static const char* const kOpNames[5] = {"open", "write", "fsync", "rename", "close"};
enum Op { OP_OPEN, OP_WRITE, OP_FSYNC, OP_RENAME, OP_CLOSE, OP_OTHER };

static const char* Setting(const char* name) {
    const char* value = getenv(name);
    return value != NULL && value[0] != '\0' ? value : NULL;
}

static int Watched(const char* path) {
    const char* file = Setting("PALVEK_SHIM_FILE");
    return file != NULL && path != NULL && strstr(path, file) != NULL;
}

static int WatchedHandle(int fd) {
    return fd >= 0 && fd < kMaxHandles && watchedHandle[fd];
}

static int IsDirectory(int fd) {
    struct stat st;
    return fstat(fd, &st) == 0 && S_ISDIR(st.st_mode);
}

static void SignalAt(long moment) {
    const char* killAt = Setting("PALVEK_SHIM_KILL_AT");
    if (killAt != NULL && atol(killAt) == moment) {
        kill(getpid(), SIGKILL);
    }
    const char* stopAt = Setting("PALVEK_SHIM_STOP_AT");
    if (stopAt != NULL && atol(stopAt) == moment) {
        kill(getpid(), SIGSTOP);
    }
}

/* Called before a watched operation; returns the error to fail it with, or 0 to do it. */
static int Before(enum Op op, int countable) {
    const char* slow = Setting("PALVEK_SHIM_SLOW_US");
    if (slow != NULL) {
        usleep((useconds_t)atol(slow));
    }
    ++operations;
    SignalAt(2 * operations - 1);
    if (op == OP_OTHER || !countable) {
        return 0;
    }
    ++opCount[op];
    const char* fail = Setting("PALVEK_SHIM_FAIL");
    if (fail == NULL) {
        return 0;
    }
    const size_t nameLength = strlen(kOpNames[op]);
    if (strncmp(fail, kOpNames[op], nameLength) != 0 || fail[nameLength] != ':') {
        return 0;
    }
    char* rest = NULL;
    const long error = strtol(fail + nameLength + 1, &rest, 10);
    const long nth = rest != NULL && *rest == ':' ? atol(rest + 1) : 1;
    return nth == opCount[op] ? (int)error : 0;
}

static void After(void) {
    SignalAt(2 * operations);
}

static void* Real(const char* name) {
    return dlsym(RTLD_NEXT, name);
}

static int Watch(int fd) {
    if (fd >= 0 && fd < kMaxHandles) {
        watchedHandle[fd] = 1;
    }
    return fd;
}

static int OpenWatched(int dirfd, const char* path, int flags, mode_t mode) {
    static int (*realOpenat)(int, const char*, int, ...);
    if (realOpenat == NULL) {
        realOpenat = (int (*)(int, const char*, int, ...))Real("openat");
    }
    if (!Watched(path)) {
        return realOpenat(dirfd, path, flags, mode);
    }
    const int error = Before(OP_OPEN, (flags & O_CREAT) != 0);
    if (error != 0) {
        errno = error;
        return -1;
    }
    const int fd = Watch(realOpenat(dirfd, path, flags, mode));
    const int saved = errno;
    After();
    errno = saved;
    return fd;
}

static mode_t ModeOf(int flags, va_list args) {
    return (flags & (O_CREAT | O_TMPFILE)) != 0 ? (mode_t)va_arg(args, int) : 0;
}

int open(const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const mode_t mode = ModeOf(flags, args);
    va_end(args);
    return OpenWatched(AT_FDCWD, path, flags, mode);
}

int open64(const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const mode_t mode = ModeOf(flags, args);
    va_end(args);
    return OpenWatched(AT_FDCWD, path, flags, mode);
}

int openat(int dirfd, const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const mode_t mode = ModeOf(flags, args);
    va_end(args);
    return OpenWatched(dirfd, path, flags, mode);
}

ssize_t write(int fd, const void* buffer, size_t count) {
    static ssize_t (*real)(int, const void*, size_t);
    if (real == NULL) {
        real = (ssize_t(*)(int, const void*, size_t))Real("write");
    }
    if (!WatchedHandle(fd)) {
        return real(fd, buffer, count);
    }
    watchedHandle[fd] = 2;
    const int error = Before(OP_WRITE, 1);
    if (error != 0) {
        errno = error;
        return -1;
    }
    const ssize_t n = real(fd, buffer, count);
    const int saved = errno;
    After();
    errno = saved;
    return n;
}

int fsync(int fd) {
    static int (*real)(int);
    if (real == NULL) {
        real = (int (*)(int))Real("fsync");
    }
    if (!WatchedHandle(fd) && !IsDirectory(fd)) {
        return real(fd);
    }
    const int error = Before(OP_FSYNC, 1);
    if (error != 0) {
        errno = error;
        return -1;
    }
    const int result = real(fd);
    const int saved = errno;
    After();
    errno = saved;
    return result;
}

int ftruncate(int fd, off_t length) {
    static int (*real)(int, off_t);
    if (real == NULL) {
        real = (int (*)(int, off_t))Real("ftruncate");
    }
    if (!WatchedHandle(fd)) {
        return real(fd, length);
    }
    Before(OP_OTHER, 0);
    const int result = real(fd, length);
    const int saved = errno;
    After();
    errno = saved;
    return result;
}

int rename(const char* from, const char* to) {
    static int (*real)(const char*, const char*);
    if (real == NULL) {
        real = (int (*)(const char*, const char*))Real("rename");
    }
    if (!Watched(from) && !Watched(to)) {
        return real(from, to);
    }
    const int error = Before(OP_RENAME, 1);
    if (error != 0) {
        errno = error;
        return -1;
    }
    const int result = real(from, to);
    const int saved = errno;
    After();
    errno = saved;
    return result;
}

int close(int fd) {
    static int (*real)(int);
    if (real == NULL) {
        real = (int (*)(int))Real("close");
    }
    if (!WatchedHandle(fd)) {
        return real(fd);
    }
    const int written = watchedHandle[fd] == 2;
    watchedHandle[fd] = 0;
    const int error = Before(OP_CLOSE, written);
    /* A failed close still releases the handle, as the kernel's does. */
    const int result = real(fd);
    const int saved = errno;
    After();
    if (error != 0) {
        errno = error;
        return -1;
    }
    errno = saved;
    return result;
}

__attribute__((destructor)) static void Report(void) {
    const char* path = Setting("PALVEK_SHIM_REPORT");
    if (path == NULL) {
        return;
    }
    FILE* out = fopen(path, "w");
    if (out != NULL) {
        fprintf(out, "%ld\n", operations);
        fclose(out);
    }
}
