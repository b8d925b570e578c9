// Presses a key in a window through the X server's test extension and times how long until the
// window's picture changes, or until a sound reaches the disk audio driver's file. Built and
// run by tools/measure_window.sh.
// usage: window_probe picture NAME KEY COUNT
//        window_probe sound NAME KEY COUNT AUDIO_FILE
#define _POSIX_C_SOURCE 200809L
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

enum { kStripRows = 8, kGiveUpMs = 1000, kPauseMinMs = 60, kPauseSpreadMs = 90 };
// A sample this far from silence is sound.
enum { kAudibleLevel = 1000 };

static double NowMs(void) {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

static void SleepMs(double ms) {
    struct timespec ts = {(time_t)(ms / 1e3), (long)((ms - (time_t)(ms / 1e3) * 1e3) * 1e6)};
    nanosleep(&ts, NULL);
}

static Window FindWindow(Display* display, Window from, const char* name) {
    char* title = NULL;
    if (XFetchName(display, from, &title) && title != NULL) {
        const int match = strncmp(title, name, strlen(name)) == 0;
        XFree(title);
        if (match) {
            return from;
        }
    }
    Window root, parent, *children = NULL;
    unsigned int count = 0;
    Window found = 0;
    if (XQueryTree(display, from, &root, &parent, &children, &count)) {
        for (unsigned int i = 0; i < count && found == 0; ++i) {
            found = FindWindow(display, children[i], name);
        }
        XFree(children);
    }
    return found;
}

// A checksum of a strip of rows across the middle of the window.
static uint64_t Picture(Display* display, Window window) {
    XWindowAttributes attributes;
    XGetWindowAttributes(display, window, &attributes);
    XImage* image = XGetImage(display, window, 0, attributes.height / 2, attributes.width,
                              kStripRows, AllPlanes, ZPixmap);
    if (image == NULL) {
        return 0;
    }
    uint64_t sum = 1469598103934665603ull;
    const size_t bytes = (size_t)image->bytes_per_line * image->height;
    for (size_t i = 0; i < bytes; ++i) {
        sum = (sum ^ (uint8_t)image->data[i]) * 1099511628211ull;
    }
    XDestroyImage(image);
    return sum;
}

// True when the audio file has grown by a sample that is not silence since offset.
static int SoundSince(int fd, off_t* offset) {
    int16_t samples[4096];
    ssize_t got;
    int heard = 0;
    while ((got = pread(fd, samples, sizeof samples, *offset)) > 0) {
        const ssize_t n = got / (ssize_t)sizeof(int16_t);
        for (ssize_t i = 0; i < n; ++i) {
            if (abs(samples[i]) > kAudibleLevel) {
                heard = 1;
            }
        }
        *offset += n * (off_t)sizeof(int16_t);
    }
    return heard;
}

static int Compare(const void* a, const void* b) {
    const double x = *(const double*)a;
    const double y = *(const double*)b;
    return (x > y) - (x < y);
}

int main(int argc, char** argv) {
    if (argc < 5 || (strcmp(argv[1], "sound") == 0 && argc < 6)) {
        fprintf(stderr, "usage: window_probe picture|sound NAME KEY COUNT [AUDIO_FILE]\n");
        return 64;
    }
    const int sound = strcmp(argv[1], "sound") == 0;
    const int count = atoi(argv[4]);
    Display* display = XOpenDisplay(NULL);
    if (display == NULL) {
        fprintf(stderr, "window_probe: no display\n");
        return 1;
    }
    const Window window = FindWindow(display, DefaultRootWindow(display), argv[2]);
    const KeyCode key = XKeysymToKeycode(display, XStringToKeysym(argv[3]));
    if (window == 0 || key == 0) {
        fprintf(stderr, "window_probe: no window %s or no key %s\n", argv[2], argv[3]);
        return 1;
    }
    int fd = -1;
    off_t offset = 0;
    if (sound) {
        fd = open(argv[5], O_RDONLY);
        if (fd < 0) {
            perror(argv[5]);
            return 1;
        }
    }
    double* latencies = calloc((size_t)count, sizeof(double));
    int measured = 0;
    int missed = 0;
    srand(1);
    for (int i = 0; i < count; ++i) {
        SleepMs(kPauseMinMs + rand() % kPauseSpreadMs);
        const uint64_t before = sound ? 0 : Picture(display, window);
        if (sound) {
            SoundSince(fd, &offset);
        }
        const double pressed = NowMs();
        XTestFakeKeyEvent(display, key, True, CurrentTime);
        XTestFakeKeyEvent(display, key, False, CurrentTime);
        XFlush(display);
        double seen = 0;
        while (NowMs() - pressed < kGiveUpMs) {
            if (sound ? SoundSince(fd, &offset) : Picture(display, window) != before) {
                seen = NowMs();
                break;
            }
            if (sound) {
                SleepMs(0.1);
            }
        }
        if (seen == 0) {
            ++missed;
        } else {
            latencies[measured++] = seen - pressed;
        }
    }
    if (measured == 0) {
        printf("no change seen after %d presses\n", count);
        return 1;
    }
    qsort(latencies, (size_t)measured, sizeof(double), Compare);
    printf("median %.2f ms, worst %.2f ms over %d presses (%d without a change)\n",
           latencies[measured / 2], latencies[measured - 1], measured, missed);
    free(latencies);
    XCloseDisplay(display);
    return 0;
}
