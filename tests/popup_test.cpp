// The pop-up box and its dialogs: the game-over question and the name entry.
#include <gtest/gtest.h>

#include <memory>

#include "base/state.h"
#include "display/vga.h"
#include "files/highscores.h"
#include "platform/machine/bgi.h"
#include "platform/machine/keyboard.h"
#include "platform/machine/program.h"
#include "platform/machine/video.h"
#include "platform/run/backend.h"
#include "platform/run/options.h"
#include "screens/popup.h"
#include "support/test_names.h"
#include "support/test_support.h"

namespace {

// Runs the pop-up box and its two dialogs on the VGA, CGA and EGA displays and judges them by the
// pixels, unread keys and speaker tones they leave. A test builds its own GameFixture before it
// draws or queues keys, and the key script is queued before the dialog that consumes it starts.
// Restoring is checked by comparing copies of the whole screen taken before and after, often over
// a painted pattern. Other tests look at single pixels, or at screenshots that the key script
// takes while a dialog is still open.
std::vector<uint8_t> Screen() {
    const ScreenView view = VisibleScreen();
    return {view.pixels, view.pixels + view.width * view.height};
}

// Every pixel a different-looking colour, so that a pixel put back wrong shows.
void PaintPattern(DisplayKind kind) {
    const int colours = kind == kVga256 ? 256 : (kind == kCga ? 4 : 16);
    const int width = kind == kEga ? 640 : 320;
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < width; ++x) {
            // One row down adds 3, which is not a multiple of 4, 16 or 256, so a pixel never
            // matches the one below it and a restore shifted by a row shows. With 16 colours, x =
            // 10 and y = 1 give (70 + 3 + 2) % 16 = 11.
            const auto colour = static_cast<uint8_t>((x * 7 + y * 3 + x / 5) % colours);
            if (kind == kVga256) {
                VgaPutPixel(static_cast<int16_t>(x), static_cast<int16_t>(y), colour);
            } else {
                SetFillStyle(SolidFill, colour);
                Bar(static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(x),
                    static_cast<int16_t>(y));
            }
        }
    }
    if (kind != kVga256) {
        SetColor(profile.textColor);
    }
}

const DisplayKind kKinds[] = {kVga256, kCga, kEga};

class PopupBox : public testing::TestWithParam<DisplayKind> {};

TEST_P(PopupBox, ClosingPutsBackEveryPixelItCovered) {
    GameFixture game(GetParam());
    PaintPattern(GetParam());
    const auto before = Screen();
    OpenPopup();
    // Without this check, an OpenPopup that drew nothing would pass the comparison after closing.
    ASSERT_NE(Screen(), before);
    ClosePopup();
    EXPECT_EQ(Screen(), before);
}

TEST_P(PopupBox, DialogsLeaveTheScreenAsTheyFoundIt) {
    GameFixture game(GetParam());
    PaintPattern(GetParam());
    const auto before = Screen();
    // Both dialogs read from this one queue, so their order matters: AskGameOver skips x and takes
    // Y, then ReadName gets A and b, drops b at BS, refuses F1 and ends at ENTER with "A".
    game.Keys("x Y \"Ab\" BS F1 ENTER");
    EXPECT_TRUE(AskGameOver());
    EXPECT_EQ(Screen(), before);
    EXPECT_EQ(ReadName(), "A");
    EXPECT_EQ(Screen(), before);
}

INSTANTIATE_TEST_SUITE_P(Displays, PopupBox, testing::ValuesIn(kKinds), DisplayParamName);

struct BoxCase {
    DisplayKind kind;
    // Corners are inclusive: 85 to 235 is 151 pixels wide, and 50 to 100 is 51 high.
    int left, top, right, bottom;
    // Colours from the outside in: edge is the outermost ring, innerEdge the ring one pixel
    // further in, and inside starts two pixels in. Where innerEdge equals inside, as on CGA and
    // EGA, the frame is a single pixel thick.
    uint8_t inside, edge, innerEdge;
};

class PopupColours : public testing::TestWithParam<BoxCase> {};

TEST_P(PopupColours, DrawsTheBoxOfTheDisplay) {
    const BoxCase& c = GetParam();
    GameFixture game(c.kind);
    PaintPattern(c.kind);
    const auto before = Screen();
    const int width = c.kind == kEga ? 640 : 320;
    OpenPopup();
    EXPECT_EQ(profile.popupX, c.left);
    EXPECT_EQ(profile.popupY, c.top);
    // The four corners and the middle of the top side stand for the whole outer ring.
    for (const auto& [x, y] : {std::pair{c.left, c.top},
                               {c.right, c.bottom},
                               {c.left, c.bottom},
                               {c.right, c.top},
                               {(c.left + c.right) / 2, c.top}}) {
        EXPECT_EQ(game.Pixel(x, y), c.edge) << x << "," << y;
    }
    EXPECT_EQ(game.Pixel(c.left + 1, c.top + 1), c.innerEdge);
    EXPECT_EQ(game.Pixel(c.right - 1, c.bottom - 1), c.innerEdge);
    EXPECT_EQ(game.Pixel(c.left + 2, c.top + 2), c.inside);
    EXPECT_EQ(game.Pixel(c.right - 2, c.bottom - 2), c.inside);
    // One pixel beyond the frame the pattern must be intact. The snapshot is stored row by row, so
    // on EGA the point (169, 75) is at 75 * 640 + 169 = 48169.
    for (const auto& [x, y] : {std::pair{c.left - 1, c.top},
                               {c.right + 1, c.top},
                               {c.left, c.top - 1},
                               {c.left, c.bottom + 1}}) {
        EXPECT_EQ(game.Pixel(x, y), before[y * width + x]) << x << "," << y;
    }
    if (c.kind != kVga256) {
        EXPECT_EQ(popupFillColor, c.inside);
        EXPECT_EQ(popupFrameColor, c.edge);
        EXPECT_EQ(GetColor(), 0) << "CGA text in the box comes out in colour 0";
    }
    ClosePopup();
}

INSTANTIATE_TEST_SUITE_P(Displays, PopupColours,
                         testing::Values(BoxCase{kVga256, 85, 50, 235, 100, 158, 153, 156},
                                         BoxCase{kCga, 85, 75, 235, 125, 3, 1, 3},
                                         BoxCase{kEga, 170, 75, 470, 125, 4, 14, 4}),
                         [](const auto& info) { return DisplayName(info.param.kind); });

TEST(PopupColours, CgaTextInTheBoxIsColourZero) {
    GameFixture game(kCga);
    // The shot is taken while the dialog still waits for an answer; the Y after it lets
    // AskGameOver return.
    game.Keys("wait 5 shot box.png Y");
    AskGameOver();
    const Png shot = ReadPng(game.dir.File("box.png"));
    ASSERT_GT(shot.width, 0);
    int ink = 0;
    for (int y = 85; y < 93; ++y) {
        // The box's corner is at (85, 75), so text at (40, 10) starts at (125, 85). Nine
        // characters of 8 pixels cover x 125 to 196, and the rows run from 85 to 92.
        for (int x = 85 + 40; x < 85 + 40 + 9 * 8; ++x) {
            EXPECT_TRUE(shot.at(x, y) == 0 || shot.at(x, y) == 3) << x << "," << y;
            ink += shot.at(x, y) == 0;
        }
    }
    EXPECT_GT(ink, 20) << "GAME OVER drawn at (40, 10) in the box";
}

// AskGameOver takes each byte alone and waits, silently, for Y y N n.
struct AnswerCase {
    const char* keys;
    bool leave;
    // Bytes still queued after the answer: "ESC n Y" stops at n and leaves 1, the Y.
    int bytesLeft;
};

class AskGameOverKeys : public testing::TestWithParam<AnswerCase> {};

TEST_P(AskGameOverKeys, AnswersOnlyToYAndN) {
    // Declared before the game so that it also hears the fixture being set up and outlives it.
    SpeakerListener speaker;
    GameFixture game(kVga256);
    game.Keys(GetParam().keys);
    EXPECT_EQ(AskGameOver(), GetParam().leave);
    int left = 0;
    // Emptying the queue one byte at a time counts what the dialog did not take.
    while (KeyAvailable()) {
        ReadKeyByte();
        ++left;
    }
    EXPECT_EQ(left, GetParam().bytesLeft);
    EXPECT_TRUE(speaker.calls.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Keys, AskGameOverKeys,
    testing::Values(AnswerCase{"Y", true, 0}, AnswerCase{"y", true, 0}, AnswerCase{"N", false, 0},
                    AnswerCase{"n", false, 0}, AnswerCase{"ESC ENTER SPACE F1 DOWN x Y", true, 0},
                    AnswerCase{"ESC n Y", false, 1},
                    AnswerCase{"ext:89", true, 0},   // the byte after the 0 is 'Y'
                    AnswerCase{"ext:110", false, 0}  // ... and 'n'
                    ),
    [](const auto& info) { return NameOfKeys(info.param.keys); });

// ReadName: the keys a name takes, the ones it refuses with a beep, and Backspace.
struct NameCase {
    std::string keys;
    std::string name;
    int beeps;
};

class ReadNameKeys : public testing::TestWithParam<NameCase> {};

TEST_P(ReadNameKeys, ReturnsTheNameTyped) {
    SpeakerListener speaker;
    GameFixture game(kVga256);
    // The cases still expect their beeps with soundOn at 0, so a refused key must sound regardless
    // of that setting.
    soundOn = 0;
    game.Keys(GetParam().keys);
    EXPECT_EQ(ReadName(), GetParam().name);
    EXPECT_FALSE(KeyAvailable()) << "nothing is read beyond Enter";
    std::vector<SpeakerCall> expected;
    // The expected list is built from the 100 Hz calls themselves, each followed by an off call 10
    // ms later: a tone at 40 ms needs an off at 50. Comparing the full lists then fails on any
    // other frequency, a missing off or a wrong duration. Each beep adds two entries, hence the
    // division by 2.
    for (const SpeakerCall& tone : speaker.calls) {
        if (tone.hz == 100) {
            expected.push_back(tone);
            expected.push_back({tone.ms + 10, 0});
        }
    }
    EXPECT_EQ(static_cast<int>(expected.size()) / 2, GetParam().beeps);
    EXPECT_EQ(speaker.calls, expected) << "each beep is 100 Hz for 10 ms, then off";
}

std::string LongName(int length) {
    std::string keys;
    for (int i = 0; i < length; ++i) {
        keys += static_cast<char>('a' + i % 26);
        // A pause after every tenth letter splits the typing into bursts of ten.
        keys += i % 10 == 9 ? " wait 5 " : " ";
    }
    return keys + "ENTER";
}

// Must cycle through the alphabet exactly as LongName does, since it gives the name expected from
// those keys. For 260 typed letters the case expects the first 255, ending in 'v' (254 % 26 = 20
// is 'u', so the last letter is 'u'), with no beep for the rest.
std::string Letters(int length) {
    std::string name;
    for (int i = 0; i < length; ++i) {
        name += static_cast<char>('a' + i % 26);
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(
    Keys, ReadNameKeys,
    testing::Values(NameCase{"ENTER", "", 0}, NameCase{"BS BS ENTER", "", 0},
                    NameCase{"\"AB\" BS C ENTER", "AC", 0},
                    NameCase{"LEFT F7 ENTER", "KA", 0},  // second bytes 75 and 65
                    NameCase{"F1 ESC chr:35 A ENTER", "A", 3},
                    NameCase{"chr:142 chr:132 chr:225 . 9 SPACE ENTER", "\x8E\x84\xE1.9 ", 0},
                    NameCase{"chr:0 A ENTER", "A", 0},  // a 0 byte makes the next byte the key
                    NameCase{LongName(20), Letters(20), 0},
                    NameCase{LongName(260), Letters(255), 0}),
    [](const auto& info) {
        // The long names, typed a letter at a time, are named by the length of what is read.
        return info.param.name.size() > kMaxNameLength
                   ? "LongName" + std::to_string(info.param.name.size())
                   : NameOfKeys(info.param.keys);
    });

// The erase rectangle of Backspace covers the last character's cell and no more.
TEST(ReadName, BackspaceErasesTheLastCharacterCell) {
    GameFixture game(kVga256);
    game.Keys("\"MM\" wait 5 shot two.png BS wait 5 shot one.png ENTER");
    ReadName();
    const Png two = ReadPng(game.dir.File("two.png"));
    const Png one = ReadPng(game.dir.File("one.png"));
    ASSERT_GT(two.width, 0);
    ASSERT_GT(one.width, 0);
    // The name starts 20 pixels right of and 32 below the box's corner, at (105, 82). The first M
    // fills x 105 to 112 and the second 113 to 120.
    const int x0 = 85 + 20;
    const int y0 = 50 + 32;
    auto ink = [&](const Png& shot, int x1, int x2) {
        int count = 0;
        for (int y = y0; y <= y0 + 8; ++y) {
            for (int x = x1; x < x2; ++x) {
                // Anything that is not the box's fill colour, 158, counts as ink.
                count += shot.at(x, y) != 158;
            }
        }
        return count;
    };
    EXPECT_GT(ink(two, x0 + 8, x0 + 16), 0);
    // One column and one row more than the 8 by 8 cell are examined, so a stray mark just past it
    // would count too.
    EXPECT_EQ(ink(one, x0 + 8, x0 + 17), 0);
    EXPECT_EQ(ink(one, x0, x0 + 8), ink(two, x0, x0 + 8)) << "the first M stays";
}

// Sixteen characters fit in the box; the text of a longer name runs over its right frame,
// where closing the box does not restore the screen.
TEST(ReadName, ALongNameRunsBeyondTheBox) {
    GameFixture game(kVga256);
    const auto before = Screen();
    // Twenty characters from x = 105 reach x = 264. The sixteenth ends at 232, inside the frame at
    // 235, and the seventeenth crosses it.
    game.Keys("\"MMMMMMMMMMMMMMM\" wait 5 \"MMMMM\" ENTER");
    EXPECT_EQ(ReadName().size(), 20u);
    const auto after = Screen();
    int changedRight = 0;
    int changedElsewhere = 0;
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) {
            const bool changed = after[y * 320 + x] != before[y * 320 + x];
            // The only place where leftovers are expected: right of the frame, in the eight text
            // rows 82 to 89. A change anywhere else means that closing missed part of the box.
            const bool right = x > 235 && y >= 82 && y < 90;
            changedRight += changed && right;
            changedElsewhere += changed && !right;
        }
    }
    EXPECT_GT(changedRight, 0);
    EXPECT_EQ(changedElsewhere, 0);
}

}  // namespace
