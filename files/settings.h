// The settings that survive from one run to the next, in PALVEK.CFG.
#pragma once
#include <cstdint>
#include <string>

inline constexpr int16_t kDefaultGameSpeed = 150;
inline constexpr int16_t kFastestGameSpeed = 50;
inline constexpr int16_t kSlowestGameSpeed = 287;

extern int16_t gameSpeed;
extern int16_t cgaPaletteIndex;

// True when the current directory holds an entry of that name, of any kind.
bool FileExists(const std::string& name);
void LoadSettings();
void SaveSettings();
