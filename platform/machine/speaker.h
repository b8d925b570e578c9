// The PC speaker.
#pragma once
#include <cstdint>

// Frequencies at or below this sound nothing, as on the PC's timer-driven speaker.
inline constexpr int32_t kLowestAudibleHz = 19;

// Starts a tone of hz that lasts until SpeakerOff.
void SpeakerTone(int32_t hz);
void SpeakerOff();
