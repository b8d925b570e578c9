#include "platform/window/sdl_audio.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int kSampleRate = 48000;
// About 21 ms a callback: well inside the latency below, and half the wake-ups of a shorter one.
constexpr int kBufferSamples = 1024;
// How far behind the game clock the speaker sounds: enough for the device buffer and the
// jitter of the callback, so that every event lands at its own sample.
constexpr double kLatencySeconds = 0.030;
constexpr float kInt16FullScale = 32767.0f;
// How long the speaker stays off before the sound device is closed.
constexpr auto kSilenceBeforeRest = std::chrono::seconds(2);

// The sound libraries under SDL (ALSA above all) write their complaints straight to the
// terminal when there is no sound device; while a device is looked for they write to nowhere.
class QuietTerminal {
  public:
    QuietTerminal() : saved_(dup(STDERR_FILENO)) {
        const int nowhere = open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (saved_ >= 0 && nowhere >= 0) {
            dup2(nowhere, STDERR_FILENO);
        }
        if (nowhere >= 0) {
            close(nowhere);
        }
    }
    ~QuietTerminal() {
        if (saved_ >= 0) {
            dup2(saved_, STDERR_FILENO);
            close(saved_);
        }
    }
    QuietTerminal(const QuietTerminal&) = delete;
    QuietTerminal& operator=(const QuietTerminal&) = delete;

  private:
    int saved_;
};

}  // namespace

SdlSpeaker::SdlSpeaker() : lastChange_(Clock::now()) {
    bool opened = false;
    {
        QuietTerminal quiet;
        opened = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0 && OpenDevice();
    }
    if (!opened) {
        std::fprintf(stderr, "palvek: no sound device (%s); playing without sound\n",
                     SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

bool SdlSpeaker::OpenDevice() {
    SDL_AudioSpec want = {};
    want.freq = kSampleRate;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = kBufferSamples;
    want.callback = &SdlSpeaker::Callback;
    want.userdata = this;
    SDL_AudioSpec have = {};
    device_ =
        SDL_OpenAudioDevice(nullptr, 0, &want, &have,
                            SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
    if (device_ == 0) {
        return false;
    }
    if (renderer_ == nullptr || renderer_->sampleRate() != have.freq) {
        renderer_ = std::make_unique<SpeakerRenderer>(have.freq);
    }
    // A new device starts a timeline of its own.
    timeline_ = std::make_unique<SpeakerTimeline>(have.freq, kLatencySeconds);
    scratch_.resize(std::max<int>(have.samples, kBufferSamples));
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

SdlSpeaker::~SdlSpeaker() {
    if (device_ != 0 || resting_) {
        if (device_ != 0) {
            SDL_CloseAudioDevice(device_);
        }
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

bool SdlSpeaker::QuietlyOpenDevice() {
    QuietTerminal quiet;
    return OpenDevice();
}

void SdlSpeaker::RestWhenSilent(Clock::time_point now) {
    if (device_ != 0 && silent_ && now - lastChange_ > kSilenceBeforeRest) {
        SDL_CloseAudioDevice(device_);
        device_ = 0;
        resting_ = true;
    }
}

void SdlSpeaker::Callback(void* self, Uint8* stream, int length) {
    static_cast<SdlSpeaker*>(self)->Fill(reinterpret_cast<int16_t*>(stream),
                                         length / static_cast<int>(sizeof(int16_t)));
}

// Runs on the audio thread with the device locked.
void SdlSpeaker::Fill(int16_t* out, int count) {
    timeline_->NoteRendering(renderer_->position(), Clock::now());
    while (count > 0) {
        const int chunk = std::min<int>(count, static_cast<int>(scratch_.size()));
        renderer_->Render(std::span<float>(scratch_.data(), chunk));
        for (int i = 0; i < chunk; ++i) {
            out[i] = static_cast<int16_t>(std::lround(scratch_[i] * kInt16FullScale));
        }
        out += chunk;
        count -= chunk;
    }
}

void SdlSpeaker::Change(Clock::time_point due, int32_t hz) {
    silent_ = hz == 0;
    lastChange_ = due;
    if (device_ == 0 && !(resting_ && hz > 0 && QuietlyOpenDevice())) {
        return;
    }
    resting_ = false;
    SDL_LockAudioDevice(device_);
    renderer_->Queue(SpeakerEvent{timeline_->SampleAt(due, renderer_->position()), hz});
    SDL_UnlockAudioDevice(device_);
}
