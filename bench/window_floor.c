// The floor the window's figures are compared with: the least an SDL2 program does to answer
// a key with a new picture and a tone. It waits for events, and on a key clears its window to
// another colour, presents it and sounds a 1 kHz square wave for 50 ms. Built and run by
// tools/measure_window.sh, measured there exactly as the game is.
#include <SDL.h>

enum { kRate = 48000, kSamples = 1024, kToneHz = 1000, kToneMs = 50, kLevel = 8000 };

static SDL_atomic_t toneSamplesLeft;

static void Fill(void* unused, Uint8* stream, int length) {
    (void)unused;
    Sint16* out = (Sint16*)stream;
    static int phase;
    for (int i = 0; i < length / 2; ++i) {
        int left = SDL_AtomicGet(&toneSamplesLeft);
        if (left > 0) {
            SDL_AtomicAdd(&toneSamplesLeft, -1);
            phase = (phase + 1) % (kRate / kToneHz);
            out[i] = phase < kRate / kToneHz / 2 ? kLevel : -kLevel;
        } else {
            out[i] = 0;
        }
    }
}

int main(int argc, char** argv) {
    (void)argc;
    (void)argv;
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_AUDIO) != 0) {
        SDL_Log("SDL_Init: %s", SDL_GetError());
        return 1;
    }
    SDL_Window* window =
        SDL_CreateWindow("FLOOR", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 640, 480, 0);
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, 0);
    SDL_AudioSpec want = {0};
    want.freq = kRate;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = kSamples;
    want.callback = Fill;
    SDL_AudioDeviceID audio = SDL_OpenAudioDevice(NULL, 0, &want, NULL, 0);
    SDL_PauseAudioDevice(audio, 0);
    int shade = 0;
    SDL_Event event;
    while (SDL_WaitEvent(&event)) {
        if (event.type == SDL_QUIT) {
            break;
        }
        if (event.type == SDL_KEYDOWN || event.type == SDL_WINDOWEVENT) {
            if (event.type == SDL_KEYDOWN) {
                shade = (shade + 85) % 256;
                SDL_AtomicSet(&toneSamplesLeft, kRate * kToneMs / 1000);
            }
            SDL_SetRenderDrawColor(renderer, shade, 255 - shade, 128, 255);
            SDL_RenderClear(renderer);
            SDL_RenderPresent(renderer);
        }
    }
    SDL_CloseAudioDevice(audio);
    SDL_Quit();
    return 0;
}
