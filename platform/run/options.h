// The platform's command-line options (every argument beginning with "--").
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The sound's volume runs from 0, silence, to this, the speaker at its full loudness.
inline constexpr int kMaxVolume = 100;

struct PlatformOptions {
    bool help = false;
    bool version = false;
    bool where = false;  // print the game's directory
    bool headless = false;
    std::string keysFile;
    std::string recordFile;
    std::optional<uint32_t> seed;
    std::optional<int16_t> detect;
    std::string screenshotFile;
    std::string soundLogFile;
    std::string readyLogFile;
    std::string directory;
    uint32_t lingerMs = 10000;
    int scale = 0;  // 0: the largest that fits the desktop
    bool fullscreen = false;
    bool aspectCorrection = true;
    std::optional<int> volume;  // 0 to 100; none: as the last run left it
    std::vector<std::string> gameParameters;
};

struct OptionsError {
    std::string message;
};

// Splits the arguments after the program name into options and game parameters; throws
// OptionsError for an unknown option, an option without its value or a bad value.
PlatformOptions ParseOptions(const std::vector<std::string>& arguments);

std::string UsageText();

const PlatformOptions& CurrentOptions();
void SetCurrentOptions(PlatformOptions options);
