#include "platform/window/sdl_audio.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <span>

#include "platform/window/sdl_desktop.h"
#include "platform/window/sdl_stats.h"

namespace {

constexpr int kSampleRate = 48000;
// About 11 ms a callback: a tone starts no later than one buffer and the jitter after the key.
constexpr int kBufferSamples = 512;
// How far behind the game clock the speaker sounds beyond one buffer: the jitter of the
// callback and of the game thread, so that every change lands at a sample of its own.
constexpr double kJitterSeconds = 0.004;
constexpr float kInt16FullScale = 32767.0f;
// How long the speaker stays off before the sound device is closed.
constexpr auto kSilenceBeforeRest = std::chrono::seconds(2);

SdlSpeaker::Clock::duration SamplesToDuration(int64_t samples, int rate) {
    return std::chrono::duration_cast<SdlSpeaker::Clock::duration>(
        std::chrono::duration<double>(static_cast<double>(samples) / rate));
}

}  // namespace

SdlSpeaker::SdlSpeaker(int volume) : volume_(volume), lastChange_(Clock::now()) {
    {
        QuietTerminal quiet;
        found_ = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0 && OpenDevice();
    }
    if (!found_) {
        std::fprintf(stderr, "palvek: no sound device (%s); playing without sound\n",
                     SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    SDL_PauseAudioDevice(device_, 0);
    keeper_ = std::thread([this] { Keep(); });
}

SdlSpeaker::~SdlSpeaker() {
    if (!found_) {
        return;
    }
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    keeperWanted_.notify_one();
    keeper_.join();
    if (device_ != 0) {
        SDL_CloseAudioDevice(device_);
    }
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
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
    timeline_ = std::make_unique<SpeakerTimeline>(
        have.freq, static_cast<double>(have.samples) / have.freq + kJitterSeconds);
    lag_ = {};
    lastSample_ = renderer_->position();
    lastHz_ = 0;
    scratch_.resize(std::max<int>(have.samples, kBufferSamples));
    return true;
}

bool SdlSpeaker::QuietlyOpenDevice() {
    QuietTerminal quiet;
    return OpenDevice();
}

void SdlSpeaker::Keep() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        if (resting_) {
            const bool toneWaits = std::any_of(pending_.begin(), pending_.end(),
                                               [](const TimedChange& c) { return c.hz > 0; });
            if (!toneWaits) {
                keeperWanted_.wait(lock);
                continue;
            }
            lock.unlock();
            const bool opened = QuietlyOpenDevice();
            lock.lock();
            if (opened) {
                resting_ = false;
                SDL_PauseAudioDevice(device_, 0);
                SdlStats().speakerWakes++;
            } else {
                // The device is gone: these changes are not heard, the next tone tries again.
                pending_.clear();
            }
        } else if (!silent_) {
            keeperWanted_.wait(lock);
        } else if (Clock::now() < lastChange_ + kSilenceBeforeRest) {
            keeperWanted_.wait_until(lock, lastChange_ + kSilenceBeforeRest);
        } else {
            // Changes that come while the device closes wait for the next one.
            resting_ = true;
            lock.unlock();
            SDL_CloseAudioDevice(device_);
            device_ = 0;
            SdlStats().speakerRests++;
            lock.lock();
        }
    }
}

void SdlSpeaker::Change(Clock::time_point due, int32_t hz) {
    bool wakeKeeper = false;
    {
        std::lock_guard lock(mutex_);
        // The keeper counts the silence from the change that began it; a tone wakes a resting
        // device.
        wakeKeeper = (hz == 0) != silent_ || (resting_ && hz > 0);
        silent_ = hz == 0;
        lastChange_ = due;
        if (resting_ && hz == 0 && pending_.empty()) {
            return;  // nothing sounds on a resting device that could be switched off
        }
        pending_.push_back(TimedChange{due, hz});
    }
    if (wakeKeeper) {
        keeperWanted_.notify_one();
    }
}

void SdlSpeaker::SetVolume(int volume) {
    volume_ = volume;
}

void SdlSpeaker::Callback(void* self, Uint8* stream, int length) {
    static_cast<SdlSpeaker*>(self)->Fill(reinterpret_cast<int16_t*>(stream),
                                         length / static_cast<int>(sizeof(int16_t)));
}

// Runs on SDL's audio thread. The volume the window's thread set last applies from this
// buffer on.
void SdlSpeaker::Fill(int16_t* out, int count) {
    renderer_->SetVolume(volume_.load(std::memory_order_relaxed));
    {
        std::lock_guard lock(mutex_);
        if (!resting_) {
            std::swap(taken_, pending_);
        }
    }
    const int64_t position = renderer_->position();
    timeline_->NoteRendering(position, Clock::now());
    if (lag_ != Clock::duration::zero() && lastHz_ == 0 &&
        SamplesToDuration(position - lastSample_, renderer_->sampleRate()) >= lag_) {
        lag_ = {};  // a silence longer than the lag: the next tone is placed as usual again
    }
    for (const TimedChange& change : taken_) {
        Place(change);
    }
    taken_.clear();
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

// A change that can no longer sound at its own time (the device woke up for it, or the
// callback came late) sounds at the next sample, and the changes after it keep their spacing
// from there.
void SdlSpeaker::Place(const TimedChange& change) {
    const int64_t position = renderer_->position();
    int64_t sample = timeline_->SampleAt(change.due + lag_, position);
    if (sample < position) {
        SdlStats().speakerLateChanges++;
        lag_ += SamplesToDuration(position - sample, renderer_->sampleRate());
        sample = std::max(position, timeline_->SampleAt(change.due + lag_, position));
    }
    renderer_->Queue(SpeakerEvent{sample, change.hz});
    lastSample_ = sample;
    lastHz_ = change.hz;
}
