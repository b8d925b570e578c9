/*
 * Draws small data files and runs game code in this process, then checks what the game shows,
 * sounds and scores. WriteFixtureData and BrickDifference both take brick pixels from
 * FixtureBrickPixel, so the drawn and the expected image cannot drift apart. The platform, the
 * settings and the backend belong to the whole process: the guard classes change them in their
 * constructors and restore or replace them in their destructors, so guards have to nest.
 * ListeningBackend and RandomPlayer write through references into an object outside them and have
 * to be replaced before that object goes.
 */
#include "support/test_support.h"

#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "base/state.h"
#include "files/images.h"
#include "files/settings.h"
#include "game/flow.h"
#include "platform/machine/bgi.h"
#include "platform/machine/clock.h"
#include "platform/machine/keyboard.h"
#include "platform/machine/memory.h"
#include "platform/machine/program.h"
#include "platform/machine/random.h"
#include "platform/machine/video.h"
#include "platform/run/backend.h"
#include "platform/run/keyscript.h"
#include "platform/run/session.h"

namespace fs = std::filesystem;

namespace {

// Game code in a test process runs on the machine as the program runs it: with the run's hooks.
[[maybe_unused]] const bool kRunHooksInstalled = (InstallRunHooks(), true);

}  // namespace

// A test may have taken write permission from the directory, which would stop the removal, so the
// owner's rights come back first. Both calls report through ec, because an exception leaving a
// destructor would end the test process.
ScratchDir::~ScratchDir() {
    std::error_code ec;
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(path_, ec);
}

// Binary mode keeps bytes that look like line ends as they are, and trunc leaves no tail of a
// longer file written earlier under the same name.
void ScratchDir::Write(const std::string& name, const std::vector<uint8_t>& bytes) const {
    std::ofstream out(File(name), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

// Text is written in binary mode too, so "\n" stays one byte on every system.
void ScratchDir::WriteText(const std::string& name, const std::string& text) const {
    std::ofstream out(File(name), std::ios::binary | std::ios::trunc);
    out << text;
}

// A missing file gives an empty vector, just as an empty file does; Exists tells the two apart.
std::vector<uint8_t> ScratchDir::Read(const std::string& name) const {
    std::ifstream in(File(name), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool ScratchDir::Exists(const std::string& name) const {
    return fs::exists(File(name));
}

// The generator gets the fixed seed 1, so game code that draws random numbers after a reset
// repeats the same sequence in every test.
void ResetPlatform() {
    InstallRunHooks();
    ResetGameClock();
    ClearKeyboard();
    ResetVideo();
    ResetBgi();
    StartKeyScript({});
    SeedRandom(1);
}

// For k 1 to 9 the CGA colours cycle through 2, 3, 1, which keeps them off the empty cell's 0; EGA
// gives 6 to 14 and the 256-colour display 101 to 109.
uint8_t FixtureBrickColour(DisplayKind kind, int k) {
    switch (kind) {
        case kCga:
            return k == 0 ? 0 : static_cast<uint8_t>(1 + k % 3);
        case kEga:
            return k == 0 ? 0 : static_cast<uint8_t>(k + 5);
        default:
            return k == 0 ? kFixtureWellColour : static_cast<uint8_t>(100 + k);
    }
}

// The mark has to differ from the body colour, or the pattern would vanish. On CGA it is the next
// of the colours 1 to 3: brick 1 has body 2 and mark 3, brick 2 has body 3 and mark 1. EGA's 15
// and the 256-colour 111 to 119 lie outside the body ranges.
uint8_t FixtureBrickMark(DisplayKind kind, int k) {
    switch (kind) {
        case kCga:
            return static_cast<uint8_t>(FixtureBrickColour(kind, k) % 3 + 1);
        case kEga:
            return 15;
        default:
            return static_cast<uint8_t>(110 + k);
    }
}

// Brick 5 is 0101 in binary, so on row 6 the pixels at x 4 and 6 are marked and those at x 3 and 5
// keep the body colour. The range test on bit comes before the shift, which would otherwise get a
// negative or too large count.
uint8_t FixtureBrickPixel(DisplayKind kind, int k, int dx, int dy) {
    if (k == 0) {
        return FixtureBrickColour(kind, 0);
    }
    const int bit = dx - kFixtureKindBitsX;
    const bool kindBit =
        dy == kFixtureKindBitsRow && bit >= 0 && bit < 4 && ((k >> (3 - bit)) & 1) != 0;
    const bool marked = dx == 0 || dy == 0 || kindBit;
    return marked ? FixtureBrickMark(kind, k) : FixtureBrickColour(kind, k);
}

uint8_t FixtureWideBackdrop(DisplayKind kind) {
    return kind == kCga ? 1 : kind == kEga ? 3 : 90;
}

uint8_t FixtureNarrowBackdrop(DisplayKind kind) {
    return kind == kCga ? 2 : kind == kEga ? 5 : 91;
}

// Scans row by row from the top left, so the result is the leftmost difference of the highest
// differing row. An EGA block is 25 pixels wide and the others 13: twelve, or twice twelve, and
// one column more. The coordinates returned count from the block's corner, not the screen's.
std::string BrickDifference(DisplayKind kind, int x, int y, int k,
                            const std::function<uint8_t(int x, int y)>& pixel) {
    const int width = 12 * (kind == kEga ? 2 : 1) + 1;
    for (int dy = 0; dy < 12; ++dy) {
        for (int dx = 0; dx < width; ++dx) {
            if (pixel(x + dx, y + dy) != FixtureBrickPixel(kind, k, dx, dy)) {
                return std::to_string(dx) + "," + std::to_string(dy);
            }
        }
    }
    return "";
}

namespace {

void WriteBytes(const std::string& path, const uint8_t* bytes, size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes), static_cast<std::streamsize>(size));
}

constexpr int kBlockHeight = 12;

using PixelOf = std::function<uint8_t(int dx, int dy)>;

PixelOf Plain(uint8_t colour) {
    return [colour](int, int) { return colour; };
}

PixelOf BrickPattern(DisplayKind kind, int k) {
    return [kind, k](int dx, int dy) { return FixtureBrickPixel(kind, k, dx, dy); };
}

// The block starts with four bytes, the width and the height less one, low byte first, and then
// has one byte a pixel, row by row. Width 13 gives 13, 0, 11, 0 and 156 pixels, 160 bytes in all.
std::vector<uint8_t> VgaBlock(int width, const PixelOf& pixel) {
    std::vector<uint8_t> block = {static_cast<uint8_t>(width), static_cast<uint8_t>(width >> 8),
                                  kBlockHeight - 1, 0};
    for (int dy = 0; dy < kBlockHeight; ++dy) {
        for (int dx = 0; dx < width; ++dx) {
            block.push_back(pixel(dx, dy));
        }
    }
    return block;
}

// The picture is a palette of 256 three-byte entries followed by 320 x 200 pixels. Colour parts
// stay within 0 to 63, and the green part separates entries whose red and blue repeat after 64:
// entry 6 is (6, 1, 57) and entry 70 is (6, 17, 57).
void WriteVgaFixtures(const std::string& dir) {
    std::vector<uint8_t> picture(768 + 64000, kFixtureWellColour);
    for (int i = 0; i < 256; ++i) {
        picture[i * 3] = static_cast<uint8_t>(i % 64);
        picture[i * 3 + 1] = static_cast<uint8_t>((i / 4) % 64);
        picture[i * 3 + 2] = static_cast<uint8_t>((63 - i % 64));
    }
    picture[768] = 5;  // pixel (0, 0) differs from the corner sample (4, 4)
    WriteBytes(dir + "/PALVEK.VGA", picture.data(), picture.size());
    // The image file has no index, so the order is the layout: bricks 0 to 9, then the wide
    // backdrop, then the narrow one. WriteBgiFixtures keeps the same order.
    std::vector<uint8_t> bricks;
    for (int k = 0; k < 10; ++k) {
        auto block = VgaBlock(13, BrickPattern(kVga256, k));
        bricks.insert(bricks.end(), block.begin(), block.end());
    }
    auto wide = VgaBlock(49, Plain(FixtureWideBackdrop(kVga256)));
    auto narrow = VgaBlock(33, Plain(FixtureNarrowBackdrop(kVga256)));
    bricks.insert(bricks.end(), wide.begin(), wide.end());
    bricks.insert(bricks.end(), narrow.begin(), narrow.end());
    WriteBytes(dir + "/PALVEC.VGA", bricks.data(), bricks.size());
}

// Draws the blocks on the emulated adapter and takes them with GetImage, as the game reads them.
void WriteBgiFixtures(const std::string& dir, DisplayKind kind) {
    // The display kind serves directly as the graphics driver number, so the kCga and kEga values
    // have to stay equal to those numbers.
    int16_t driver = kind;
    int16_t mode = 0;
    InitGraph(driver, mode, "");
    const int s = kind == kEga ? 2 : 1;
    const std::string suffix = kind == kEga ? "EGA" : "CGA";
    std::vector<uint8_t> bricks;
    // Draws one block in the top left corner, over the one before it, and appends its image bytes.
    // Bar includes both corners, so equal corners paint a single pixel, and the right edge is the
    // width less one.
    auto take = [&](int width, const PixelOf& pixel) {
        for (int16_t dy = 0; dy < kBlockHeight; ++dy) {
            for (int16_t dx = 0; dx < width; ++dx) {
                SetFillStyle(SolidFill, pixel(dx, dy));
                Bar(dx, dy, dx, dy);
            }
        }
        const auto right = static_cast<int16_t>(width - 1);
        MemBlock block = GetMem(ImageSize(0, 0, right, kBlockHeight - 1));
        GetImage(0, 0, right, kBlockHeight - 1, block);
        bricks.insert(bricks.end(), block.bytes, block.bytes + block.size);
        FreeMem(block);
    };
    for (int k = 0; k < 10; ++k) {
        take(12 * s + 1, BrickPattern(kind, k));
    }
    take(48 * s + 1, Plain(FixtureWideBackdrop(kind)));
    take(32 * s + 1, Plain(FixtureNarrowBackdrop(kind)));
    WriteBytes(dir + "/PALVEC." + suffix, bricks.data(), bricks.size());
    // The title picture comes after the blocks because its bar covers the whole screen, including
    // what the last block left in the corner.
    SetFillStyle(SolidFill, 2);
    Bar(0, 0, GetMaxX(), GetMaxY());
    MemBlock screen = GetMem(ImageSize(0, 0, GetMaxX(), GetMaxY()));
    GetImage(0, 0, GetMaxX(), GetMaxY(), screen);
    WriteBytes(dir + "/PALVEK." + suffix, screen.bytes, screen.size);
    FreeMem(screen);
}

}  // namespace

// Drawing the BGI files leaves the emulated adapter in graphics mode, hence the reset at the end.
// A call in the middle of a game would therefore wipe that game's screen, clock and keys.
void WriteFixtureData(const std::string& directory) {
    WriteVgaFixtures(directory);
    WriteBgiFixtures(directory, kCga);
    WriteBgiFixtures(directory, kEga);
    ResetPlatform();
}

// libpng reports an error by jumping back to the setjmp, which then returns non-zero. The error
// path hands back a fresh Png, so a file that breaks off halfway gives width 0 and no partly
// filled picture.
Png ReadPng(const std::string& path) {
    Png png;
    // volatile: the error path after setjmp closes it (and optimized builds warn otherwise).
    FILE* volatile file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return png;
    }
    png_structp read = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(read);
    if (setjmp(png_jmpbuf(read))) {
        png_destroy_read_struct(&read, &info, nullptr);
        std::fclose(file);
        return Png();
    }
    png_init_io(read, file);
    png_read_png(read, info, PNG_TRANSFORM_IDENTITY, nullptr);
    png.width = static_cast<int>(png_get_image_width(read, info));
    png.height = static_cast<int>(png_get_image_height(read, info));
    png.colourType = png_get_color_type(read, info);
    png.bitDepth = png_get_bit_depth(read, info);
    png_bytepp rows = png_get_rows(read, info);
    const size_t rowBytes = png_get_rowbytes(read, info);
    // The rows belong to libpng and go with the read structure below, so they are copied. An 8-bit
    // indexed row has one byte a pixel; the smaller of the two sizes keeps the copy inside the row
    // when pixels are packed more tightly.
    for (int y = 0; y < png.height; ++y) {
        png.pixels.insert(png.pixels.end(), rows[y],
                          rows[y] + std::min<size_t>(rowBytes, png.width));
    }
    png_colorp palette = nullptr;
    int count = 0;
    if (png_get_PLTE(read, info, &palette, &count) != 0) {
        for (int i = 0; i < count; ++i) {
            // Packed as 0xRRGGBB: red 0x12, green 0x34 and blue 0x56 give 0x123456.
            png.palette.push_back(static_cast<uint32_t>(palette[i].red) << 16 |
                                  static_cast<uint32_t>(palette[i].green) << 8 | palette[i].blue);
        }
    }
    png_destroy_read_struct(&read, &info, nullptr);
    std::fclose(file);
    return png;
}

// A missing file gives no lines, and a last line without a line end still counts.
std::vector<std::string> ReadLines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// The fixture files are drawn before the display is set up, since drawing them uses and resets the
// same platform. The settings are globals that an earlier test may have changed, so they are set
// here. The images are loaded last, from the directory made current above.
GameFixture::GameFixture(DisplayKind kind)
    : kind_(kind), previousDirectory_(fs::current_path().string()) {
    WriteFixtureData(dir.path());
    fs::current_path(dir.path());
    ResetPlatform();
    gameSpeed = kDefaultGameSpeed;
    cgaPaletteIndex = 0;
    soundOn = 1;
    troublemakerOn = 0;
    if (kind == kVga256) {
        InitVgaDisplay();
    } else {
        InitBgiDisplay(kind, cgaPaletteIndex);
        SetColor(profile.textColor);
    }
    AllocateImages();
}

// The body runs before the members are destroyed, so the process has left the scratch directory by
// the time dir removes it, and headless_ restores the options after the platform is reset.
GameFixture::~GameFixture() {
    FreeImages();
    ResetPlatform();
    fs::current_path(previousDirectory_);
}

void GameFixture::Keys(const std::string& script) {
    StartKeyScript(ParseKeyScript(script));
}

// Pixels lie row after row, one byte each: on a screen 320 wide, (5, 2) is at 645. The caller
// keeps x and y inside the screen.
uint8_t GameFixture::Pixel(int x, int y) const {
    const ScreenView view = VisibleScreen();
    return view.pixels[y * view.width + x];
}

std::string GameFixture::BrickDifference(int x, int y, int k) const {
    // The leading :: picks the free function; without it the name would mean this member, which
    // takes three arguments.
    return ::BrickDifference(kind_, x, y, k, [this](int px, int py) { return Pixel(px, py); });
}

// The whole option set is saved before the two changes, so guards inside one another restore
// properly when they end in reverse order.
HeadlessRun::HeadlessRun(uint32_t lingerMs) : saved_(CurrentOptions()) {
    PlatformOptions options = saved_;
    options.headless = true;
    options.lingerMs = lingerMs;
    SetCurrentOptions(options);
}

HeadlessRun::~HeadlessRun() {
    SetCurrentOptions(saved_);
}

namespace {

// Waiting returns at once after the look, so game time passes without real time. The calls go
// straight into the listener's own vector.
class ListeningBackend final : public Backend {
  public:
    ListeningBackend(std::vector<SpeakerCall>& calls, std::function<void(uint64_t)> look)
        : calls_(calls), look_(std::move(look)) {}
    void WaitForGameClock(uint64_t ms) override { Look(ms); }
    void Poll() override { Look(GameClockMs()); }
    void Speaker(uint64_t ms, int32_t hz) override { calls_.push_back({ms, hz}); }
    int16_t DetectedAdapter() override { return kVgaDriver; }
    void Shutdown() override {}

  private:
    void Look(uint64_t ms) const {
        if (look_) {
            look_(ms);
        }
    }
    std::vector<SpeakerCall>& calls_;
    std::function<void(uint64_t)> look_;
};

}  // namespace

SpeakerListener::SpeakerListener(std::function<void(uint64_t ms)> look) {
    InstallBackend(std::make_unique<ListeningBackend>(calls, std::move(look)));
}

// The replacement happens while calls still exists, since members are destroyed after this body. A
// headless backend takes over, whichever one was installed before the listener.
SpeakerListener::~SpeakerListener() {
    InstallBackend(MakeHeadlessBackend());
}

// Silences are dropped and repeated tones kept: calls with 440, 0, 440 and 880 Hz give 440, 440,
// 880.
std::vector<int32_t> SpeakerListener::Tones() const {
    std::vector<int32_t> tones;
    for (const SpeakerCall& call : calls) {
        if (call.hz > 0) {
            tones.push_back(call.hz);
        }
    }
    return tones;
}

std::string BytesLeft() {
    std::string left;
    while (KeyAvailable()) {
        left += static_cast<char>(ReadKeyByte());
    }
    return left;
}

// Works from the board outwards, so the first message names the deepest cause: a wrong row value
// is reported before the total it would spoil. Codes 3 and 4 in row 10 have to give (15 - 10) * 7
// = 35. It reads the live globals, so it suits a moment when the play has settled, not the middle
// of a landing.
std::string PlayInconsistency() {
    int32_t total = 0;
    for (int16_t row = kTopWellRow; row <= kBottomRow; ++row) {
        int32_t codes = 0;
        for (int16_t column = 0; column < kColumns; ++column) {
            const BrickCode code = board.at(row, column);
            if (code > kTroublemaker) {
                return "code " + std::to_string(code) + " at row " + std::to_string(row);
            }
            codes += code;
        }
        if (rowValues[row] != RowValueRule(row, codes)) {
            return "row " + std::to_string(row) + " value " + std::to_string(rowValues[row]);
        }
        total += rowValues[row];
    }
    if (rowTotal != total) {
        return "row total " + std::to_string(rowTotal) + " for " + std::to_string(total);
    }
    if (score != bonus + rowTotal) {
        return "score " + std::to_string(score) + " for bonus " + std::to_string(bonus) +
               " and row total " + std::to_string(rowTotal);
    }
    return "";
}

namespace {

constexpr int kKeyPercent = 30;  // chance that a look at the keyboard finds a new key
// Drawn after kKeyPercent has passed, so ESC comes in 0.3 * 0.002 of the looks, about six in
// 10,000; a higher value would cut the games short.
constexpr int kEscPerMille = 2;
// Longer than any game: 500 sweeps of a few steps each.
constexpr uint32_t kRandomGameLingerMs = 6000000;

// The keys of play, SPACE most of all so that bricks land.
const Keystroke kPlayKeys[] = {
    {false, ' '}, {false, ' '}, {false, ' '}, {false, ' '}, {false, ' '},
    {false, ' '}, {false, ' '}, {false, ' '}, {false, 'x'}, {true, 75},
    {false, '1'}, {false, '2'}, {false, '3'}, {false, 13},  {true, 83},
    {true, 82},   {false, 'S'}, {false, 'R'}, {false, 's'}, {false, 'h'},
    {true, 72},   {false, 'p'}, {true, 80},   {false, 'H'}, {true, 63},
};

class RandomPlayer final : public Backend {
  public:
    RandomPlayer(uint32_t seed, RandomGame& game) : random_(seed), game_(game) {}
    void WaitForGameClock(uint64_t) override {}
    void Poll() override {
        // The check comes before any new key, so a fault belongs to what was typed earlier. The
        // first fault stays, together with its brick number; until then faultAtBrick follows the
        // current brick.
        ++game_.checks;
        if (game_.fault.empty()) {
            game_.fault = PlayInconsistency();
            game_.faultAtBrick = brickTotal;
        }
        if (Below(100) >= kKeyPercent) {
            return;
        }
        if (Below(1000) < kEscPerMille) {
            PushKeystroke({false, 27});
            return;
        }
        // Repeated entries are the weights: 8 of the 25 are SPACE, so it makes up 32 percent of
        // these keys.
        PushKeystroke(kPlayKeys[Below(std::size(kPlayKeys))]);
    }
    void Speaker(uint64_t, int32_t) override {}
    int16_t DetectedAdapter() override { return kVgaDriver; }
    void Shutdown() override {}

  private:
    // Both bounds are included, hence n - 1, and n has to be at least 1. The player has its own
    // generator, so its draws do not shift the game's. Adding or re-ordering draws changes the
    // game that a seed gives, and so may another standard library.
    size_t Below(size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(random_); }
    std::mt19937 random_;
    RandomGame& game_;
};

}  // namespace

RandomGame PlayRandomGame(uint32_t seed) {
    // The key script is empty and so over from the start, which makes the linger time a limit on
    // the whole game. Reaching it raises ProgramHalt, and ended becomes false.
    HeadlessRun guard(kRandomGameLingerMs);
    RandomGame game;
    SeedRandom(seed);
    ResetGameClock();
    StartKeyScript({});
    ClearKeyboard();
    InstallBackend(std::make_unique<RandomPlayer>(seed, game));
    try {
        PlayGame();
    } catch (const ProgramHalt&) {
        game.ended = false;
    }
    // The player refers to the local game and has to go before this function returns. One more
    // check then covers what happened after the last look; it is not counted in checks.
    InstallBackend(MakeHeadlessBackend());
    if (game.fault.empty()) {
        game.fault = PlayInconsistency();
        game.faultAtBrick = brickTotal;
    }
    // Keys the player typed that the game did not read would otherwise reach the next test.
    ClearKeyboard();
    return game;
}
