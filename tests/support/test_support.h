// Shared helpers of the tests: scratch directories, fixture data files, whole-program runs
// and screenshots read back.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "display/display_profile.h"
#include "platform/run/options.h"

// A fresh directory under /tmp, removed with everything in it when the test ends.
class ScratchDir {
  public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const std::string& path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }
    void Write(const std::string& name, const std::vector<uint8_t>& bytes) const;
    void WriteText(const std::string& name, const std::string& text) const;
    std::vector<uint8_t> Read(const std::string& name) const;
    bool Exists(const std::string& name) const;

  private:
    std::string path_;
};

// Puts the platform back to a program start: clock 0, empty keyboard, text mode, no script.
void ResetPlatform();

// Small picture and brick-image files for every display, drawn by the tests themselves: the
// brick images patterned (below), the backdrops plain blocks of colours the panel does not
// have, the title picture a known pattern.
void WriteFixtureData(const std::string& directory);
// Brick image k (1..9) of the fixtures is a block of its body colour with its top row and its
// left column in its mark colour and the number k in binary, highest bit first, in the mark
// colour at x 3..6 of row 6: a flipped, shifted, re-ordered or wrong image shows. The empty
// cell (0) is one plain colour, so that the row a falling brick leaves behind is empty.
uint8_t FixtureBrickColour(DisplayKind kind, int k);
uint8_t FixtureBrickMark(DisplayKind kind, int k);
uint8_t FixtureBrickPixel(DisplayKind kind, int k, int dx, int dy);
inline constexpr int kFixtureKindBitsRow = 6;
inline constexpr int kFixtureKindBitsX = 3;
// The colours of the two number-field backdrops in the fixtures.
uint8_t FixtureWideBackdrop(DisplayKind kind);
uint8_t FixtureNarrowBackdrop(DisplayKind kind);
// The well background (pixel 4, 4) of the 256-colour fixture picture.
inline constexpr uint8_t kFixtureWellColour = 200;
// A 256-colour colour none of the fixture pictures uses: scribbled over a place, it shows
// whether the place is drawn again.
inline constexpr uint8_t kScribble = 7;

// The first pixel, as "dx,dy", where the brick-sized block at (x, y) of a screen of the kind
// differs from fixture brick image k; empty when it shows that image exactly.
std::string BrickDifference(DisplayKind kind, int x, int y, int k,
                            const std::function<uint8_t(int x, int y)>& pixel);

struct RunResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};
// Runs build/palvek in the directory with the arguments (a key script given as text is
// written to keys.txt there and passed with --headless --keys).
RunResult RunPalvek(const ScratchDir& dir, const std::vector<std::string>& args,
                    const std::string& script = "");
// In a forked child: replaces it with build/palvek --dir DIR and the arguments.
[[noreturn]] void ExecPalvekIn(const ScratchDir& dir, const std::vector<std::string>& args);

struct Png {
    int width = 0;
    int height = 0;
    int colourType = -1;
    int bitDepth = 0;
    std::vector<uint8_t> pixels;
    std::vector<uint32_t> palette;
    uint8_t at(int x, int y) const { return pixels[y * width + x]; }
};
// Reads an indexed PNG; width 0 when the file is missing or not one.
Png ReadPng(const std::string& path);

// The lines of a sound log file.
std::vector<std::string> ReadLines(const std::string& path);

// Makes in-process game code run as a headless run does: once its key script is over, the
// platform ends the run (ProgramHalt 125) after lingerMs of game clock, so a test that runs
// out of keys fails instead of waiting for ever. The options are restored afterwards.
class HeadlessRun {
  public:
    explicit HeadlessRun(uint32_t lingerMs = kDefaultLingerMs);
    ~HeadlessRun();
    HeadlessRun(const HeadlessRun&) = delete;
    HeadlessRun& operator=(const HeadlessRun&) = delete;
    static constexpr uint32_t kDefaultLingerMs = 60000;

  private:
    PlatformOptions saved_;
};

// Runs game code in this process on the headless platform: a scratch directory with the
// fixture data files becomes the current directory, the display of the given kind is set up,
// the images are loaded and the settings hold their start values, and a script that runs out
// ends the run as a headless one does. The destructor frees the images and goes back to the
// directory the test started in.
class GameFixture {
  public:
    explicit GameFixture(DisplayKind kind);
    ~GameFixture();
    GameFixture(const GameFixture&) = delete;
    GameFixture& operator=(const GameFixture&) = delete;
    // Starts a key script (the text of a key-script file) as the keyboard.
    void Keys(const std::string& script);
    // The colour number of a pixel of the visible screen.
    uint8_t Pixel(int x, int y) const;
    // Where the visible screen at (x, y) differs from fixture brick image k (BrickDifference).
    std::string BrickDifference(int x, int y, int k) const;
    ScratchDir dir;

  private:
    DisplayKind kind_;
    HeadlessRun headless_;
    std::string previousDirectory_;
};

// One speaker call as a backend hears it: hz > 0 starts a tone, 0 is silence.
struct SpeakerCall {
    uint64_t ms;
    int32_t hz;
    bool operator==(const SpeakerCall&) const = default;
};

// While it lives, the speaker is heard by a headless backend that keeps every call. A look,
// when given, is called whenever the game clock has moved (with its new time: what the screen
// shows then was shown during the wait that just ended) and at every look at the keyboard.
class SpeakerListener {
  public:
    explicit SpeakerListener(std::function<void(uint64_t ms)> look = {});
    ~SpeakerListener();
    SpeakerListener(const SpeakerListener&) = delete;
    SpeakerListener& operator=(const SpeakerListener&) = delete;
    // The frequencies that sounded, in order.
    std::vector<int32_t> Tones() const;
    std::vector<SpeakerCall> calls;
};

// The rule of the row values: the codes of the bricks in a row of the well added up, times 15
// minus the row.
inline int RowValueRule(int row, int codes) {
    return (15 - row) * codes;
}

// The first way the state of play disagrees with the board, or empty when it agrees: a code
// in the well that cannot stay there, a row value other than RowValueRule gives, a row total
// other than the sum of the row values, a score other than bonus plus row total.
std::string PlayInconsistency();

struct RandomGame {
    std::string fault;  // the first inconsistency seen; empty if none
    int16_t faultAtBrick = 0;
    long checks = 0;  // looks at the keyboard, each with a check
    bool ended = true;
};

// Plays one game (PlayGame) in this process, with the game's generator and a random player
// seeded by seed. At each look at the keyboard the player may type a key of play (SPACE most
// often, every stack key, the switches, the pause, keys that discard the brick, now and then
// ESC), and the state of play is checked: the game has settled by then, since every landing
// is followed by such a look.
RandomGame PlayRandomGame(uint32_t seed);

// Reads every byte left in the keyboard buffer.
std::string BytesLeft();
