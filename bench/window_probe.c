// Presses a key in a window through the X server's test extension and times how long until the
// window's picture changes, or until the first sample of a sound plays, as the audio tap
// (bench/audio_tap.c) preloaded into the program notes it in its file. Prints each time in
// milliseconds on a line of its own, "-" for a press that changed nothing within a second.
// Built and run by tools/measure_window.sh.
// usage: window_probe picture NAME KEY COUNT
//        window_probe sound NAME KEY COUNT TAP_FILE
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

// The first sound the audio tap (bench/audio_tap.c) noted since offset, as its time in
// milliseconds, or 0 for none yet.
static double SoundSince(int fd, off_t* offset) {
    char text[4096];
    const ssize_t got = pread(fd, text, sizeof text - 1, *offset);
    if (got <= 0) {
        return 0;
    }
    text[got] = '\0';
    char* end = strrchr(text, '\n');
    if (end == NULL) {
        return 0;  // half a line: the rest comes with the next look
    }
    *offset += end + 1 - text;
    return atof(text);
}

int main(int argc, char** argv) {
    if (argc < 5 || (strcmp(argv[1], "sound") == 0 && argc < 6)) {
        fprintf(stderr, "usage: window_probe picture|sound NAME KEY COUNT [TAP_FILE]\n");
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
    // Keys go to the window with the input focus; there is no window manager to give it.
    XSetInputFocus(display, window, RevertToParent, CurrentTime);
    XSync(display, False);
    srand((unsigned)getpid());
    for (int i = 0; i < count; ++i) {
        SleepMs(kPauseMinMs + rand() % kPauseSpreadMs);
        const uint64_t before = sound ? 0 : Picture(display, window);
        while (sound && SoundSince(fd, &offset) != 0) {
        }
        const double pressed = NowMs();
        XTestFakeKeyEvent(display, key, True, CurrentTime);
        XTestFakeKeyEvent(display, key, False, CurrentTime);
        XFlush(display);
        double seen = 0;
        while (seen == 0 && NowMs() - pressed < kGiveUpMs) {
            if (sound) {
                seen = SoundSince(fd, &offset);
                SleepMs(0.1);
            } else if (Picture(display, window) != before) {
                seen = NowMs();
            }
        }
        if (seen == 0) {
            puts("-");
        } else {
            printf("%.3f\n", seen - pressed);
        }
    }
    XCloseDisplay(display);
    return 0;
}
