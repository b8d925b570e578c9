// Each step of the flow between screens, looked at while the game waits: the screens of the
// title menu appear and the title comes back after each; after a name entry the top ten is
// shown before the question; the pause box comes and goes over the playfield. Each screen is
// known by a text at its place.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "display/playfield.h"
#include "files/highscores.h"
#include "files/images.h"
#include "game/carrier.h"
#include "game/setup.h"
#include "platform/machine/video.h"
#include "screens/popup.h"
#include "screens/title.h"
#include "screens/top_ten.h"
#include "support/screen_reader.h"
#include "support/test_support.h"

namespace {

struct Mark {
    const char* name;
    int x, y;
    const char* text;
};

// The texts that tell the screens of the 256-colour set-up apart, boxes first.
const Mark kMarks[] = {
    {"name entry", 105, 68, "YOUR NAME:"},  // the box at (85, 50), text at (20, 18) in it
    {"question", 115, 85, "EXIT (Y/N)?"},   // at (30, 35) in the box
    {"pause", 115, 70, "GAME PAUSED"},      // at (30, 20) in the box
    {"top ten", 150, 10, "PALVEK TOP 10"},
    {"options", 100, 6, "PALVEK OPTIONS"},
    {"help", 4, 6, "Das"},
    {"playfield", 2, 3, "STACK"},
};

// Every screen found, "over" the one under it; "title" for the fixture's title picture (one
// colour, but for pixel (0, 0) as stored in the file once the picture is put back from
// memory); "?" for anything else, such as the blank screen of a picture being loaded.
std::string ScreenName(const Png& shot) {
    std::string name;
    for (const Mark& mark : kMarks) {
        if (TextAt(shot, LabelLook('V', 0), mark.x, mark.y, mark.text)) {
            name += (name.empty() ? "" : " over ") + std::string(mark.name);
        }
    }
    const bool titleCorner = shot.at(0, 0) == 5 || shot.at(0, 0) == kFixtureWellColour;
    if (name.empty() && titleCorner && shot.at(4, 4) == kFixtureWellColour &&
        shot.at(319, 199) == kFixtureWellColour) {
        name = "title";
    }
    return name.empty() ? "?" : name;
}

struct FlowCase {
    const char* name;
    std::function<void()> setUp;
    const char* keys;
    std::function<void()> action;
    std::vector<std::string> screens;  // in the order they are seen
};

void PrintTo(const FlowCase& c, std::ostream* os) {
    *os << c.name;
}

class FlowScreens : public testing::TestWithParam<FlowCase> {};

TEST_P(FlowScreens, AppearInTheirOrder) {
    GameFixture game(kVga256);
    GetParam().setUp();
    std::vector<std::string> seen;
    Png shot;
    SpeakerListener watcher([&](uint32_t) {
        const ScreenView view = VisibleScreen();
        const size_t size = static_cast<size_t>(view.width) * view.height;
        if (shot.pixels.size() == size && std::memcmp(shot.pixels.data(), view.pixels, size) == 0) {
            return;
        }
        shot.width = view.width;
        shot.height = view.height;
        shot.pixels.assign(view.pixels, view.pixels + size);
        const std::string name = ScreenName(shot);
        if (name != "?" && (seen.empty() || seen.back() != name)) {
            seen.push_back(name);
        }
    });
    game.Keys(GetParam().keys);
    GetParam().action();
    EXPECT_EQ(seen, GetParam().screens);
}

void ShowPlayfield() {
    ShowTitlePicture();
    DrawPlayfield();
    StartGame();
}

void EmptyTable() {
    ShowPlayfield();
    for (int rank = 1; rank <= kRanks; ++rank) {
        highScoreTable[rank] = {"", 0};
    }
}

const FlowCase kFlows[] = {
    {"TitleMenu",
     [] {},
     "wait 50 F1 wait 100 x wait 100 F3 wait 100 ESC wait 100 F2",
     [] { TitleMenu(); },
     {"title", "help", "title", "options", "title"}},
    {"AfterAGame",
     EmptyTable,
     "wait 50 M E ENTER wait 100 x wait 100 Y",
     [] {
         EnterHighScore();
         AskGameOver();
     },
     {"name entry over playfield", "top ten over playfield", "question over playfield"}},
    {"Pause",
     ShowPlayfield,
     "wait 200 p wait 300 x wait 300 SPACE",
     [] { RunCarrier(); },
     {"playfield", "pause over playfield", "playfield"}},
};

INSTANTIATE_TEST_SUITE_P(Flows, FlowScreens, testing::ValuesIn(kFlows),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
