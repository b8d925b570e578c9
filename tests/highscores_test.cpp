// The high-score table: where a score goes in, the file PALVEK.TOP and the top-ten panel.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <functional>

#include "base/state.h"
#include "display/playfield.h"
#include "display/vga.h"
#include "files/highscores.h"
#include "platform/machine/bgi.h"
#include "platform/machine/keyboard.h"
#include "platform/machine/program.h"
#include "platform/run/options.h"
#include "screens/top_ten.h"
#include "support/file_runs.h"
#include "support/screen_reader.h"
#include "support/test_names.h"
#include "support/test_support.h"

namespace {

// Ten records of 20 bytes.
constexpr int kTableBytes = 200;

// An empty rank holds fifteen blanks, which is not equal to the empty string a player gets by
// pressing just ENTER.
const std::string kBlankName(15, ' ');

// A record is a length byte, fifteen name bytes at offsets 1 to 15, and a four-byte score at 16 to
// 19. The empty one has length 15, blanks and score 0.
std::vector<uint8_t> EmptyRecord() {
    std::vector<uint8_t> record(20, 0);
    record[0] = 15;
    std::fill(record.begin() + 1, record.begin() + 16, ' ');
    return record;
}

// The name may have at most 15 characters; a longer one would run into the score bytes. Unused
// name bytes stay zero here, not blank.
std::vector<uint8_t> EncodedRecord(const std::string& name, int32_t score) {
    std::vector<uint8_t> record(20, 0);
    record[0] = static_cast<uint8_t>(name.size());
    std::copy(name.begin(), name.end(), record.begin() + 1);
    const auto value = static_cast<uint32_t>(score);
    // The score is stored low byte first. Going through the unsigned type keeps negative scores
    // exact: -1 becomes four bytes of 0xFF.
    for (int i = 0; i < 4; ++i) {
        record[16 + i] = static_cast<uint8_t>(value >> (8 * i));
    }
    return record;
}

using Entry = std::pair<std::string, int32_t>;

// The entries of a file, as a reader sees them: name bytes beyond the length carry no meaning.
std::vector<Entry> FileEntries(const std::vector<uint8_t>& bytes) {
    std::vector<Entry> entries;
    // Takes whole records only, so a rest of fewer than 20 bytes is passed over: 199 bytes would
    // give nine entries.
    for (size_t at = 0; at + 20 <= bytes.size(); at += 20) {
        uint32_t value = 0;
        for (int i = 0; i < 4; ++i) {
            value |= static_cast<uint32_t>(bytes[at + 16 + i]) << (8 * i);
        }
        const auto* name = reinterpret_cast<const char*>(bytes.data() + at + 1);
        // The length is limited to the field, so a length byte of 200 yields 15 characters and
        // does not reach into the score.
        entries.emplace_back(std::string(name, std::min<size_t>(bytes[at], 15)),
                             static_cast<int32_t>(value));
    }
    return entries;
}

// Ten entries: the given ones first, then empty ones.
std::vector<Entry> Entries(std::vector<Entry> first) {
    // The resize also cuts a list longer than kRanks, so the result has the length of a full table
    // in either case.
    first.resize(kRanks, {std::string(15, ' '), 0});
    return first;
}

std::vector<uint8_t> EmptyTableFile() {
    std::vector<uint8_t> bytes;
    for (int i = 0; i < 10; ++i) {
        const auto record = EmptyRecord();
        bytes.insert(bytes.end(), record.begin(), record.end());
    }
    return bytes;
}

// A table whose rank r holds the name "R<r>" and the given score.
void SetTable(const std::vector<int32_t>& scores) {
    // The table is indexed from 1 while the vector starts at 0. The vector must hold kRanks
    // values, as its size is not checked.
    for (int rank = 1; rank <= kRanks; ++rank) {
        highScoreTable[rank] = {std::string(1, 'R').append(std::to_string(rank)), scores[rank - 1]};
    }
}

// Gives the ranks the contents of a fresh file without going through the disk.
void SetEmptyTable() {
    for (int rank = 1; rank <= kRanks; ++rank) {
        highScoreTable[rank] = {kBlankName, 0};
    }
}

// Reads the ranks from 1 upwards, so element 0 of the result is rank 1. TableScores does the same,
// which lets both lists be compared with a case's expected ones.
std::vector<std::string> TableNames() {
    std::vector<std::string> names;
    for (int rank = 1; rank <= kRanks; ++rank) {
        names.push_back(highScoreTable[rank].name);
    }
    return names;
}

std::vector<int32_t> TableScores() {
    std::vector<int32_t> scores;
    for (int rank = 1; rank <= kRanks; ++rank) {
        scores.push_back(highScoreTable[rank].score);
    }
    return scores;
}

// The scores fall strictly, so each score has one clear place: 700 ties with rank 3 alone, and 49
// is just below the last rank.
const std::vector<int32_t> kDescending = {900, 800, 700, 600, 500, 400, 300, 200, 100, 50};

// One call of EnterHighScore: the table and score before it, the keys typed during it, and the
// names and scores expected in rank order after it.
struct EntryCase {
    const char* what;
    std::vector<int32_t> table;  // empty: the table of a fresh file
    int32_t score;
    const char* keys;
    std::vector<std::string> names;
    std::vector<int32_t> scores;
};

class EnterHighScoreCases : public testing::TestWithParam<EntryCase> {};

TEST_P(EnterHighScoreCases, PutsTheScoreInItsPlace) {
    const EntryCase& c = GetParam();
    GameFixture game(kVga256);
    if (c.table.empty()) {
        SetEmptyTable();
    } else {
        SetTable(c.table);
    }
    // This is the game's global score, from which EnterHighScore takes the result to be placed.
    score = c.score;
    // Must be queued before the call: the name, its ENTER and the key that closes the top-ten
    // panel are all read inside EnterHighScore, and a script that runs out ends it with
    // ProgramHalt.
    game.Keys(c.keys);
    EnterHighScore();
    EXPECT_EQ(TableNames(), c.names);
    EXPECT_EQ(TableScores(), c.scores);
}

// A short form for the expected lists below. It has to stand after kBlankName, because constants
// of one source file are initialised in the order they are written.
const std::string B = kBlankName;

// The new score takes the first rank, counted from the top, whose score is not greater. For 700
// ranks 1 and 2 are greater and rank 3 is equal, so TIE becomes rank 3, R3 to R9 move down one and
// R10 drops out. The unordered table shows the direction of the search: 200 beats the 100 at rank
// 1 and goes there, while a search from the bottom would stop below the 300 at rank 5.
INSTANTIATE_TEST_SUITE_P(
    Places, EnterHighScoreCases,
    testing::Values(EntryCase{"fresh table, score 0 at rank 1",
                              {},
                              0,
                              "\"ANNA\" ENTER SPACE",
                              {"ANNA", B, B, B, B, B, B, B, B, B},
                              {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
                    EntryCase{"a tie goes above the older result",
                              kDescending,
                              700,
                              "\"TIE\" ENTER SPACE",
                              {"R1", "R2", "TIE", "R3", "R4", "R5", "R6", "R7", "R8", "R9"},
                              {900, 800, 700, 700, 600, 500, 400, 300, 200, 100}},
                    EntryCase{"rank 10 replaced, nobody moves",
                              kDescending,
                              60,
                              "\"LAST\" ENTER SPACE",
                              {"R1", "R2", "R3", "R4", "R5", "R6", "R7", "R8", "R9", "LAST"},
                              {900, 800, 700, 600, 500, 400, 300, 200, 100, 60}},
                    EntryCase{
                        "a 20-character name kept as its first 15",
                        kDescending,
                        1000,
                        "\"ABCDEFGHIJ\" wait 5 \"KLMNOPQRST\" ENTER SPACE",
                        {"ABCDEFGHIJKLMNO", "R1", "R2", "R3", "R4", "R5", "R6", "R7", "R8", "R9"},
                        {1000, 900, 800, 700, 600, 500, 400, 300, 200, 100}},
                    EntryCase{"an empty name",
                              kDescending,
                              150,
                              "ENTER SPACE",
                              {"R1", "R2", "R3", "R4", "R5", "R6", "R7", "R8", "", "R9"},
                              {900, 800, 700, 600, 500, 400, 300, 200, 150, 100}},
                    EntryCase{"scores out of order are taken as they come",
                              {100, 500, 400, 300, 200, 100, 90, 80, 70, 60},
                              200,
                              "\"X\" ENTER SPACE",
                              {"X", "R1", "R2", "R3", "R4", "R5", "R6", "R7", "R8", "R9"},
                              {200, 100, 500, 400, 300, 200, 100, 90, 80, 70}}),
    [](const auto& info) { return NameOfWords(info.param.what); });

// A score that earns no place asks nothing and shows nothing: the keys stay in the buffer.
struct NoPlaceCase {
    const char* what;
    std::vector<int32_t> table;
    int32_t score;
};

class NoPlace : public testing::TestWithParam<NoPlaceCase> {};

TEST_P(NoPlace, LeavesTableScreenAndKeyboardAlone) {
    GameFixture game(kVga256);
    if (GetParam().table.empty()) {
        SetEmptyTable();
    } else {
        SetTable(GetParam().table);
    }
    // Copies of the table before the call, so that a rank moved down without an entry being made
    // would show as well.
    const auto names = TableNames();
    const auto scores = TableScores();
    score = GetParam().score;
    game.Keys("A");
    EnterHighScore();
    EXPECT_EQ(TableNames(), names);
    EXPECT_EQ(TableScores(), scores);
    // This point lies inside the panel, which covers columns 110 to 318 and rows 0 to 180.
    EXPECT_EQ(game.Pixel(300, 150), 0) << "no top-ten panel drawn";
    ASSERT_TRUE(KeyAvailable());
    EXPECT_EQ(ReadKeyByte(), 'A');
}

// Both scores are one short of a place: 49 against the 50 at rank 10, and -1 against the 0 of an
// empty rank, where a score of 0 would still have gone in at rank 1.
INSTANTIATE_TEST_SUITE_P(Scores, NoPlace,
                         testing::Values(NoPlaceCase{"below rank 10", kDescending, 49},
                                         NoPlaceCase{"negative on a fresh table", {}, -1}),
                         [](const auto& info) { return NameOfWords(info.param.what); });

// The top-ten panel in each display set-up. The screen is first filled with a colour the
// panel never uses, so that the panel's edges show.
struct PanelCase {
    DisplayKind kind;
    uint8_t background;
    uint8_t fill;   // the panel's plain inside, away from the texts (not EGA)
    uint8_t edge;   // the 256-colour frame; the fill on CGA (not EGA)
    uint8_t ink;    // the colour of the texts
    // The last column that still belongs to the panel. Both this and scoreX are given per display
    // because the EGA values are not plain doublings: 318 becomes 637 and 265 becomes 531, one
    // more than twice the number.
    int right;      // the panel's right edge
    int scoreX;     // the left end of the six-character score field
    uint8_t after;  // the panel once it is cleared
};

class TopTenPanel : public testing::TestWithParam<PanelCase> {};

void FillScreen(DisplayKind kind, uint8_t colour) {
    if (kind == kVga256) {
        VgaBar(0, 0, 319, 199, colour);
    } else {
        SetFillStyle(SolidFill, colour);
        Bar(0, 0, GetMaxX(), GetMaxY());
        // Leaves a current colour behind for the panel to meet. On CGA it is 2 while the texts are
        // expected in 3, so a text drawn in the left-over colour does not match.
        SetColor(kind == kEga ? 14 : 2);
    }
}

// The upper bounds x2 and y2 are not included. The call below therefore looks at columns 111 to
// 114 and rows 10 to 177 in the 256-colour case.
bool InkIn(const Png& shot, uint8_t ink, int x1, int x2, int y1, int y2) {
    for (int y = y1; y < y2; ++y) {
        for (int x = x1; x < x2; ++x) {
            if (shot.at(x, y) == ink) {
                return true;
            }
        }
    }
    return false;
}

TEST_P(TopTenPanel, ShowsTheTableAndClearsItAfterAKey) {
    const PanelCase& c = GetParam();
    GameFixture game(c.kind);
    const int s = c.kind == kEga ? 2 : 1;
    FillScreen(c.kind, c.background);
    // The 256-colour panel is cleared in this colour. 77 differs from the background, fill and
    // frame of that case, so the cleared panel cannot be mistaken for any of them.
    wellColor = 77;
    // The scores are out of order on purpose, since the panel shows ranks as they stand. The first
    // three cover the alignment: one digit, a minus sign, and a number filling all six characters.
    SetTable({7, -5, 123456, 0, 0, 0, 0, 0, 0, 0});
    // Rank 2 is written at row 39, as the rows start at 27 and are 12 apart; the name is looked
    // for there beside its score of -5.
    highScoreTable[2].name = "ZED";
    // F1 gives two bytes and the letters six more. One is read as the key and the other seven are
    // within the sixteen swallowed after it, so the buffer must be empty at the end.
    game.Keys("wait 5 shot top.png F1 \"abcdef\"");
    ShowTopTen();
    // The shot holds the panel as it was while waiting for the key. game.Pixel further down reads
    // the live screen, where the panel has been cleared by now.
    const Png shot = ReadPng(game.dir.File("top.png"));
    ASSERT_GT(shot.width, 0);
    const int left = 110 * s;
    // Edges and the outside next to them, on lines free of text (EGA: its pattern test).
    EXPECT_EQ(shot.at(left - 1, 150), c.background);
    EXPECT_EQ(shot.at(c.right + 1, 150), c.background);
    // The panel ends with row 180, so 181 is the first row of background below it.
    EXPECT_EQ(shot.at(200 * s, 181), c.background);
    if (c.kind != kEga) {
        EXPECT_EQ(shot.at(left, 150), c.edge);
        EXPECT_EQ(shot.at(c.right, 150), c.edge);
        EXPECT_EQ(shot.at(200, 180), c.edge);
        EXPECT_EQ(shot.at(200, 0), c.edge);
        EXPECT_EQ(shot.at(300, 150), c.fill);
    }
    // Scores right-aligned in six characters, names at 115 (x scale), the heading and the
    // prompt at 150 (x scale); on CGA in colour 3.
    const TextLook look = LabelLook(SetupLetter(c.kind), 3);
    EXPECT_TRUE(TextAt(shot, look, c.scoreX, 27, "     7"));
    EXPECT_TRUE(TextAt(shot, look, c.scoreX, 39, "    -5"));
    EXPECT_TRUE(TextAt(shot, look, c.scoreX, 51, "123456"));
    EXPECT_TRUE(TextAt(shot, look, 115 * s, 39, "ZED"));
    EXPECT_TRUE(TextAt(shot, look, 150 * s, 10, "PALVEK TOP 10"));
    EXPECT_TRUE(TextAt(shot, look, 150 * s, 170, "PRESS ANY KEY"));
    EXPECT_FALSE(InkIn(shot, c.ink, left + 1, 115 * s, 10, 178)) << "ink left of the names";
    // Cleared afterwards, up to its edges; every typed-ahead byte swallowed.
    for (const auto& [x, y] :
         {std::pair{left, 0}, {c.right, 180}, {300 * s, 150}, {c.scoreX, 27}}) {
        EXPECT_EQ(game.Pixel(x, y), c.after) << x << "," << y;
    }
    // The clearing must stop at the panel's own edges; one column too many on either side would
    // overwrite the background here.
    EXPECT_EQ(game.Pixel(left - 1, 150), c.background);
    EXPECT_EQ(game.Pixel(c.right + 1, 150), c.background);
    EXPECT_FALSE(KeyAvailable());
}

INSTANTIATE_TEST_SUITE_P(Displays, TopTenPanel,
                         testing::Values(PanelCase{kVga256, 9, 157, 155, 52, 318, 265, 77},
                                         PanelCase{kCga, 2, 0, 0, 3, 318, 265, 0},
                                         PanelCase{kEga, 1, 0, 0, 14, 637, 531, 0}),
                         [](const auto& info) { return DisplayName(info.param.kind); });

// The EGA panel is the 8x8 pattern in colour 8 over colour 0, set bits leftmost-first.
TEST(TopTenPanelPattern, EgaUsesItsFillPattern) {
    constexpr uint8_t kPattern[8] = {0xDB, 0xA5, 0x5A, 0xBD, 0xBD, 0x5A, 0xA5, 0xDB};
    GameFixture game(kEga);
    FillScreen(kEga, 1);
    SetEmptyTable();
    game.Keys("wait 5 shot top.png SPACE");
    ShowTopTen();
    const Png shot = ReadPng(game.dir.File("top.png"));
    ASSERT_GT(shot.width, 0);
    auto expect = [&](int x, int y) {
        // The panel begins at the top of the screen, so there is no lower limit for y.
        const bool inside = x >= 220 && x <= 637 && y <= 180;
        // The pattern is fixed to the screen, not to the panel's corner. In row 0 the byte is
        // 0xDB: column 220 has x % 8 = 4 and so takes bit 3, which is set and gives colour 8;
        // column 222 takes bit 1, also set; column 224 takes bit 7, and 226 takes bit 5, which is
        // clear and gives 0.
        const bool set = (kPattern[y % 8] >> (7 - x % 8)) & 1;
        // A failing ASSERT leaves only this lambda, so the loops go on and the remaining pixels
        // are still checked.
        ASSERT_EQ(shot.at(x, y), inside ? (set ? 8 : 0) : 1) << x << "," << y;
    };
    // An area free of text that holds whole repeats of the pattern, three down and four across.
    for (int y = 144; y < 168; ++y) {
        for (int x = 600; x < 632; ++x) {
            expect(x, y);
        }
    }
    // The columns just outside, on and just inside both side edges. All 200 rows are taken, so the
    // end of the panel below row 180 is covered too.
    for (int y = 0; y < 200; ++y) {
        for (int x : {219, 220, 221, 636, 637, 638}) {
            expect(x, y);
        }
    }
    // The first and last panel rows and the row below, starting left of the panel so that its
    // upper and lower corners are included.
    for (int x = 200; x < 640; ++x) {
        expect(x, 0);
        expect(x, 180);
        expect(x, 181);
    }
}

// "PRESS ANY KEY" reads one key and then up to sixteen more bytes without waiting.
struct SwallowCase {
    const char* keys;
    int left;
};

class TopTenKey : public testing::TestWithParam<SwallowCase> {};

// The ten function keys put 20 bytes into the buffer. One is read as the key and sixteen are
// swallowed, which leaves 3: the scan code of F9 and both bytes of F10. The limit counts bytes, so
// it can split a key.
TEST_P(TopTenKey, SwallowsSixteenBytesAfterTheKey) {
    GameFixture game(kVga256);
    SetEmptyTable();
    game.Keys(GetParam().keys);
    ShowTopTen();
    int left = 0;
    // Counts bytes, not keystrokes: an extended key takes two turns of this loop.
    while (KeyAvailable()) {
        ReadKeyByte();
        ++left;
    }
    EXPECT_EQ(left, GetParam().left);
}

INSTANTIATE_TEST_SUITE_P(Keys, TopTenKey,
                         testing::Values(SwallowCase{"SPACE", 0}, SwallowCase{"F1", 0},
                                         SwallowCase{"LEFT y", 0},
                                         SwallowCase{"F1 F2 F3 F4 F5 F6 F7 F8 F9 F10", 3}),
                         [](const auto& info) { return NameOfKeys(info.param.keys); });

// A closed window stores the table as it stood after its last completed entry.
TEST(SaveCompletedHighScores, LeavesOutAnEntryWhoseNameIsStillBeingTyped) {
    GameFixture game(kVga256);
    LoadHighScores();
    score = 40;
    game.Keys("\"FIRST\" ENTER SPACE");
    // This entry is finished, name and panel included, and so belongs to what a later save must
    // keep.
    EnterHighScore();
    score = 90;
    // There is no ENTER, so the second entry never gets past its name.
    game.Keys("\"SEC\"");
    EXPECT_THROW(EnterHighScore(), ProgramHalt) << "the keys run out while the name is typed";
    // 90 belongs above 40, so FIRST has been moved to rank 2 before the name was complete. Writing
    // highScoreTable as it stands would therefore store an unfinished entry, and the save has to
    // use the last completed state.
    EXPECT_EQ(highScoreTable[2].name, "FIRST") << "the ranks have moved already";
    SaveCompletedHighScores();
    const auto saved = game.dir.Read("PALVEK.TOP");
    EXPECT_EQ(saved.size(), 200u);
    EXPECT_EQ(FileEntries(saved), Entries({{"FIRST", 40}}));
}

// At the save the table is read again from its file, where another game may have saved since.
// A file that cannot be read whole then (removed, or cut short, while the game waited at the
// question) leaves the table as this run read it, with this run's entries put in once each.
struct UnreadableAtTheSave {
    const char* name;
    // Called with the path of the table file after the last entry and before the save.
    std::function<void(const std::string& path)> spoil;
};

// GoogleTest finds this function through the argument's type and uses it in its messages; without
// it the case would be shown as raw bytes.
void PrintTo(const UnreadableAtTheSave& c, std::ostream* out) {
    *out << c.name;
}

class MergeWithoutAWholeFile : public testing::TestWithParam<UnreadableAtTheSave> {};

TEST_P(MergeWithoutAWholeFile, PutsEachEntryOfTheRunInOnce) {
    GameFixture game(kVga256);
    // The file starts with OLD at rank 1 and nine empty records, so the run has something of its
    // own reading to keep.
    std::vector<uint8_t> old = EncodedRecord("OLD", 50);
    for (int i = 1; i < kRanks; ++i) {
        const auto empty = EmptyRecord();
        old.insert(old.end(), empty.begin(), empty.end());
    }
    game.dir.Write("PALVEK.TOP", old);
    LoadHighScores();
    score = 40;
    game.Keys("\"FIRST\" ENTER SPACE");
    EnterHighScore();
    score = 30;
    game.Keys("\"SEC\" ENTER SPACE");
    EnterHighScore();
    // The file is spoiled only after both entries are made. The table in memory already holds
    // FIRST and SEC, so simply adding the run's entries to it again would list each twice.
    GetParam().spoil(game.dir.File("PALVEK.TOP"));
    SaveHighScores();
    EXPECT_EQ(FileEntries(game.dir.Read("PALVEK.TOP")),
              Entries({{"OLD", 50}, {"FIRST", 40}, {"SEC", 30}}));
}

// The cut file still has five whole records, OLD among them, yet it counts as unreadable and the
// save must write the full table again.
INSTANTIATE_TEST_SUITE_P(
    Files, MergeWithoutAWholeFile,
    testing::Values(
        UnreadableAtTheSave{"Removed", [](const std::string& p) { std::filesystem::remove(p); }},
        UnreadableAtTheSave{"CutShort",
                            [](const std::string& p) { std::filesystem::resize_file(p, 100); }}),
    [](const auto& info) { return std::string(info.param.name); });

// Whole runs over the file. kOneGame plays a game that ends at once with score 0; the waits
// keep the name from being typed into the game.
constexpr const char* kOneGame = "F2 wait 300 ESC wait 300 ";

TEST(HighScoreFile, IsCreatedAtStartUpWithTenEmptyEntries) {
    ScratchDir dir;
    WriteFixtureData(dir.path());
    // No game is played here, so the file has to be the work of the start-up, and leaving must
    // keep it as ten empty records.
    ASSERT_EQ(RunPalvek(dir, {}, "F4").exitCode, 0);
    EXPECT_EQ(dir.Read("PALVEK.TOP"), EmptyTableFile());
}

TEST(HighScoreFile, ScoresSurviveFromOneRunToTheNext) {
    ScratchDir dir;
    WriteFixtureData(dir.path());
    ASSERT_EQ(RunPalvek(dir, {}, std::string(kOneGame) + "\"ANNA\" ENTER wait 50 SPACE wait 50 Y")
                  .exitCode,
              0);
    ASSERT_EQ(RunPalvek(dir, {}, std::string(kOneGame) + "\"BERT\" ENTER wait 50 SPACE wait 50 y")
                  .exitCode,
              0);
    const auto saved = dir.Read("PALVEK.TOP");
    EXPECT_EQ(saved.size(), 200u);
    // Both games score 0. BERT comes later and a tie goes above the older result, so he stands
    // before ANNA. The runs also answer the last question once with Y and once with y.
    EXPECT_EQ(FileEntries(saved), Entries({{"BERT", 0}, {"ANNA", 0}}));
}

TEST(HighScoreFile, ALongerFileIsAcceptedAndSavedAsExactlyTenRecords) {
    ScratchDir dir;
    WriteFixtureData(dir.path());
    auto bytes = EncodedRecord("OLD", 5);
    // Ranks 2 to 10 hold -1, so the game's score of 0 finds its place directly below OLD, and one
    // LOW drops out.
    for (int i = 1; i < 10; ++i) {
        const auto record = EncodedRecord("LOW", -1);
        bytes.insert(bytes.end(), record.begin(), record.end());
    }
    // Thirty bytes are more than a record, so the file of 230 bytes holds an eleventh one, which
    // must be neither read as a rank nor written back.
    bytes.insert(bytes.end(), 30, 0x77);
    dir.Write("PALVEK.TOP", bytes);
    ASSERT_EQ(RunPalvek(dir, {}, std::string(kOneGame) + "\"NEW\" ENTER wait 50 SPACE wait 50 Y")
                  .exitCode,
              0);
    const auto saved = dir.Read("PALVEK.TOP");
    ASSERT_EQ(saved.size(), static_cast<size_t>(kTableBytes));
    std::vector<Entry> expected = {{"OLD", 5}, {"NEW", 0}};
    // Fills the remaining eight ranks; the ninth LOW has been pushed out by NEW.
    expected.resize(kRanks, {"LOW", -1});
    EXPECT_EQ(FileEntries(saved), expected);
}

TEST(HighScoreFile, ALengthByteAbove15ReadsAsTheWholeNameField) {
    GameFixture game(kVga256);
    auto bytes = EncodedRecord("ABCDEFGHIJKLMNO", 9);
    // Only the length byte is wrong. Taken literally it would run through the score and on into
    // the next records; limited to 15 it gives the complete name, and the score behind it stays
    // readable.
    bytes[0] = 200;
    for (int i = 1; i < 10; ++i) {
        const auto record = EmptyRecord();
        bytes.insert(bytes.end(), record.begin(), record.end());
    }
    game.dir.Write("PALVEK.TOP", bytes);
    LoadHighScores();
    EXPECT_EQ(highScoreTable[1].name, "ABCDEFGHIJKLMNO");
    EXPECT_EQ(highScoreTable[1].score, 9);
}

// The exit code depends on the fault: 100 when the file is too short to be read whole, 5 when it
// cannot be opened for use.
struct BadTopCase {
    const char* what;
    int exitCode;
};

class BadHighScoreFile : public testing::TestWithParam<BadTopCase> {};

TEST_P(BadHighScoreFile, EndsTheRunAtStartUpAndKeepsTheFile) {
    ScratchDir dir;
    WriteFixtureData(dir.path());
    const std::string what = GetParam().what;
    std::vector<uint8_t> old = EmptyTableFile();
    if (what == "directory") {
        std::filesystem::create_directory(dir.File("PALVEK.TOP"));
    } else {
        // Nine whole records and 19 bytes of the tenth remain, the smallest shortage there can be.
        if (what == "199 bytes") {
            old.pop_back();
        }
        dir.Write("PALVEK.TOP", old);
        // The contents are complete and may be read, so exit code 5 means that start-up already
        // insists on a file it can write to.
        if (what == "read-only") {
            ::chmod(dir.File("PALVEK.TOP").c_str(), 0444);
        }
    }
    // The script would play and save a whole game, so a run that overlooked the fault at start-up
    // would go on and end differently.
    const RunResult run =
        RunPalvek(dir, {"--screenshot", "shot.png"}, std::string(kOneGame) + "ENTER SPACE Y");
    EXPECT_EQ(run.exitCode, GetParam().exitCode);
    EXPECT_NE(run.err.find("PALVEK.TOP"), std::string::npos) << run.err;
    EXPECT_FALSE(dir.Exists("shot.png")) << "still in text mode";
    // A directory has no bytes to compare; the other two files must be exactly as they were laid
    // down.
    if (what != "directory") {
        EXPECT_EQ(dir.Read("PALVEK.TOP"), old);
    }
}

INSTANTIATE_TEST_SUITE_P(Files, BadHighScoreFile,
                         testing::Values(BadTopCase{"199 bytes", 100}, BadTopCase{"read-only", 5},
                                         BadTopCase{"directory", 5}),
                         [](const auto& info) { return NameOfWords(info.param.what); });

// A full disk while the table is saved: error 101, and the old file is still whole.
TEST(HighScoreFile, AFullDiskKeepsTheOldTableWhole) {
    ScratchDir dir;
    WriteFixtureData(dir.path());
    // All ten ranks hold score 0, so the new 0 ties with rank 1 and goes in at the top. The table
    // to be saved thus differs from the file, and finding the old bytes afterwards means
    // something.
    const auto old = EncodedRecord("KEEP", 0);
    std::vector<uint8_t> bytes = old;
    for (int i = 1; i < 10; ++i) {
        bytes.insert(bytes.end(), old.begin(), old.end());
    }
    dir.Write("PALVEK.TOP", bytes);
    dir.WriteText("keys.txt", std::string(kOneGame) + "\"NEW\" ENTER wait 50 SPACE wait 50 Y");
    // The limit of 0 lets no regular file grow, which makes the save fail as on a full disk. It is
    // set in the child shell and does not touch the test itself; the output still arrives because
    // it goes through a pipe. Exceeding the limit also raises SIGXFSZ, which kills a process by
    // default, so exit code 101 requires the write to come back as an ordinary error.
    const std::string command = "bash -c \"ulimit -f 0; cd '" + dir.path() + "' && '" +
                                PALVEK_BINARY "' --headless --keys keys.txt\" 2>&1 </dev/null";
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string out;
    // Reads to the end before pclose, because a child blocked on a full pipe would never finish.
    // An int is needed to tell EOF from a byte of 255.
    for (int ch = std::fgetc(pipe); ch != EOF; ch = std::fgetc(pipe)) {
        out += static_cast<char>(ch);
    }
    const int status = ::pclose(pipe);
    ASSERT_TRUE(WIFEXITED(status)) << out;
    EXPECT_EQ(WEXITSTATUS(status), 101) << out;
    EXPECT_NE(out.find("PALVEK.TOP"), std::string::npos) << out;
    EXPECT_EQ(dir.Read("PALVEK.TOP"), bytes);
    EXPECT_FALSE(LeftBeside(dir.path(), "PALVEK.TOP")) << "no half-written file left behind";
}

}  // namespace
