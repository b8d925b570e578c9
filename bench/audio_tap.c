// Preloaded into a program that plays through an SDL audio callback: wraps the callback and
// notes, for every sound that begins after a silence, when its first sample plays, as the
// time the callback was asked for its buffer plus the sample's place in it. The device's own
// buffering is left out, so that two programs on the same driver compare sample for sample.
// One line a sound, in CLOCK_MONOTONIC milliseconds, appended to the file PALVEK_AUDIO_TAP
// names. Built and used by tools/measure_window.sh.
#define _GNU_SOURCE
#include <SDL.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

// A sample this far from silence (of full scale) sounds; this much silence ends a sound.
#define kAudible (1000.0 / 32768.0)
#define kSilenceMs 5.0

typedef SDL_AudioDeviceID (*OpenFn)(const char*, int, const SDL_AudioSpec*, SDL_AudioSpec*, int);

static SDL_AudioCallback gCallback;
static void* gUserdata;
static SDL_AudioFormat gFormat;
static int gChannels;
static int gRate;
static double gQuietSamples;  // silent samples since the last that sounded
static int gLog = -1;

static double NowMs(void) {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

static double Sample(const Uint8* stream, int i) {
    if (gFormat == AUDIO_F32SYS) {
        float value;
        memcpy(&value, stream + 4 * i, 4);
        return value;
    }
    Sint16 value;
    memcpy(&value, stream + 2 * i, 2);
    return value / 32768.0;
}

static void Tap(void* userdata, Uint8* stream, int length) {
    (void)userdata;
    const double asked = NowMs();
    gCallback(gUserdata, stream, length);
    const int bytes = gFormat == AUDIO_F32SYS ? 4 : 2;
    const int frames = length / (bytes * gChannels);
    for (int frame = 0; frame < frames; ++frame) {
        if (fabs(Sample(stream, frame * gChannels)) <= kAudible) {
            gQuietSamples += 1;
            continue;
        }
        if (gQuietSamples >= kSilenceMs * gRate / 1000.0 && gLog >= 0) {
            char line[32];
            const int n = snprintf(line, sizeof line, "%.3f\n", asked + 1000.0 * frame / gRate);
            if (write(gLog, line, (size_t)n) != n) {
                perror("audio_tap");
            }
        }
        gQuietSamples = 0;
    }
}

SDL_AudioDeviceID SDL_OpenAudioDevice(const char* device, int iscapture,
                                      const SDL_AudioSpec* desired, SDL_AudioSpec* obtained,
                                      int allowed_changes) {
    static OpenFn real;
    if (real == NULL) {
        real = (OpenFn)dlsym(RTLD_NEXT, "SDL_OpenAudioDevice");
        if (real == NULL) {
            // SDL came with a module opened later (PALVEK's window), outside the global scope.
            real = (OpenFn)dlsym(dlopen("libSDL2-2.0.so.0", RTLD_LAZY | RTLD_NOLOAD),
                                 "SDL_OpenAudioDevice");
        }
        const char* path = getenv("PALVEK_AUDIO_TAP");
        if (path != NULL) {
            gLog = open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        }
    }
    if (iscapture || desired->callback == NULL) {
        return real(device, iscapture, desired, obtained, allowed_changes);
    }
    SDL_AudioSpec wrapped = *desired;
    wrapped.callback = Tap;
    SDL_AudioSpec got;
    SDL_AudioSpec* opened = obtained != NULL ? obtained : &got;
    gCallback = desired->callback;
    gUserdata = desired->userdata;
    gQuietSamples = 1e9;
    const SDL_AudioDeviceID id = real(device, iscapture, &wrapped, opened, allowed_changes);
    // Without changes allowed the callback gets the format asked for, and SDL converts.
    gFormat = opened->format;
    gChannels = opened->channels;
    gRate = opened->freq;
    return id;
}
