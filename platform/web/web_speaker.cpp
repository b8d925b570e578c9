#include "platform/web/web_speaker.h"

#include <emscripten.h>

#include <span>

namespace {

// Beyond one block, how far behind the game clock the speaker sounds: the jitter of the
// page's audio callbacks, which run on the page's own thread between the game's steps.
constexpr double kJitterSeconds = 0.040;

}  // namespace

void WebSpeaker::Open(int sampleRate, int blockSamples) {
    renderer_ = std::make_unique<SpeakerRenderer>(sampleRate);
    renderer_->SetVolume(volume_);
    const double blockSeconds = static_cast<double>(blockSamples) / sampleRate;
    timeline_ = std::make_unique<SpeakerTimeline>(sampleRate, blockSeconds + kJitterSeconds);
    block_.resize(blockSamples);
}

void WebSpeaker::Change(Clock::time_point due, int32_t hz) {
    if (open()) {
        renderer_->Queue(SpeakerEvent{timeline_->SampleAt(due, renderer_->position()), hz});
    }
}

const float* WebSpeaker::Render(int count) {
    if (static_cast<size_t>(count) > block_.size()) {
        block_.resize(count);
    }
    timeline_->NoteRendering(renderer_->position(), Clock::now());
    renderer_->Render(std::span<float>(block_.data(), count));
    return block_.data();
}

void WebSpeaker::SetVolume(int volume) {
    volume_ = volume;
    if (open()) {
        renderer_->SetVolume(volume);
    }
}

WebSpeaker& PageSpeaker() {
    static WebSpeaker speaker;
    return speaker;
}

// Called by the page: once its audio output has opened, for every block it plays, and when
// its volume control moves.
extern "C" {

EMSCRIPTEN_KEEPALIVE void palvek_open_speaker(int sampleRate, int blockSamples) {
    PageSpeaker().Open(sampleRate, blockSamples);
}

EMSCRIPTEN_KEEPALIVE const float* palvek_render_speaker(int count) {
    return PageSpeaker().Render(count);
}

EMSCRIPTEN_KEEPALIVE int palvek_volume() {
    return PageSpeaker().volume();
}

EMSCRIPTEN_KEEPALIVE void palvek_set_volume(int volume) {
    PageSpeaker().SetVolume(volume);
}
}
