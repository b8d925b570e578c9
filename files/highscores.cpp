#include "files/highscores.h"

#include <algorithm>
#include <cstring>

#include "display/display_profile.h"
#include "display/playfield.h"
#include "display/text.h"
#include "display/vga.h"
#include "files/settings.h"
#include "game/state.h"
#include "platform/machine/bgi.h"
#include "platform/machine/dosfile.h"
#include "platform/machine/keyboard.h"
#include "screens/popup.h"

HighScoreEntry highScoreTable[kRanks + 1];

namespace {

constexpr const char* kHighScoreFile = "PALVEK.TOP";
constexpr int32_t kTableBytes = kRanks * kHighScoreRecordBytes;
constexpr size_t kScoreOffset = 16;
constexpr uint8_t kNamePad = ' ';
constexpr int16_t kCgaTopTenText = 3;
constexpr int16_t kEgaPatternColour = 8;
constexpr uint8_t kTopTenPattern[8] = {0xDB, 0xA5, 0x5A, 0xBD, 0xBD, 0x5A, 0xA5, 0xDB};
constexpr uint8_t kVgaPanelFill = 157;
constexpr uint8_t kVgaPanelEdge = 155;
constexpr int16_t kPanelLeft = 110;
constexpr int16_t kPanelBottom = 180;
constexpr int16_t kVgaPanelRight = 318;
constexpr int16_t kHeadingX = 150;
constexpr int16_t kNameX = 115;
constexpr int16_t kScoreFromRight = 54;
constexpr int kScoreWidth = 6;
constexpr int kSwallowedBytes = 16;

HighScoreEntry completedTable[kRanks + 1];
bool tableLoaded = false;

HighScoreEntry EmptyEntry() {
    return {std::string(kMaxNameLength, ' '), 0};
}

void EncodeEntry(const HighScoreEntry& entry, uint8_t* record) {
    const size_t length = std::min(entry.name.size(), kMaxNameLength);
    record[0] = static_cast<uint8_t>(length);
    std::memset(record + 1, kNamePad, kMaxNameLength);
    std::memcpy(record + 1, entry.name.data(), length);
    const auto value = static_cast<uint32_t>(entry.score);
    for (int i = 0; i < 4; ++i) {
        record[kScoreOffset + i] = static_cast<uint8_t>(value >> (8 * i));
    }
}

// A length byte above 15 reads as the whole name field: nothing is read beyond it.
HighScoreEntry DecodeEntry(const uint8_t* record) {
    const size_t length = std::min<size_t>(record[0], kMaxNameLength);
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
        value |= static_cast<uint32_t>(record[kScoreOffset + i]) << (8 * i);
    }
    return {std::string(reinterpret_cast<const char*>(record + 1), length),
            static_cast<int32_t>(value)};
}

void EncodeTable(const HighScoreEntry* table, uint8_t* bytes) {
    for (int rank = 1; rank <= kRanks; ++rank) {
        EncodeEntry(table[rank], bytes + (rank - 1) * kHighScoreRecordBytes);
    }
}

void RememberCompletedTable() {
    std::copy(std::begin(highScoreTable), std::end(highScoreTable), std::begin(completedTable));
}

void WriteTable(const HighScoreEntry* table) {
    uint8_t bytes[kTableBytes];
    EncodeTable(table, bytes);
    ReplaceFile(kHighScoreFile, bytes, kTableBytes);
}

int16_t PanelRight() {
    return displayKind == kVga256 ? kVgaPanelRight
                                  : static_cast<int16_t>(GetMaxX() - profile.scale);
}

void ClearPanel(uint8_t vgaColour) {
    const auto left = static_cast<int16_t>(kPanelLeft * profile.scale);
    if (displayKind == kVga256) {
        VgaBar(left, 0, PanelRight(), kPanelBottom, vgaColour);
    } else {
        SetFillStyle(SolidFill, 0);
        Bar(left, 0, PanelRight(), kPanelBottom);
    }
}

void DrawPanel() {
    const auto left = static_cast<int16_t>(kPanelLeft * profile.scale);
    switch (displayKind) {
        case kCga:
            ClearPanel(0);
            SetColor(kCgaTopTenText);
            break;
        case kEga:
            SetFillPattern(kTopTenPattern, kEgaPatternColour);
            Bar(left, 0, PanelRight(), kPanelBottom);
            break;
        default:
            VgaBar(left, 0, PanelRight(), kPanelBottom, kVgaPanelFill);
            VgaRectangle(left, 0, PanelRight(), kPanelBottom, kVgaPanelEdge);
    }
}

}  // namespace

void LoadHighScores() {
    DosFile file;
    if (FileExists(kHighScoreFile)) {
        uint8_t bytes[kTableBytes];
        ResetFile(file, kHighScoreFile, kHighScoreRecordBytes);
        ReadRecords(file, bytes, kRanks);
        CloseFile(file);
        for (int rank = 1; rank <= kRanks; ++rank) {
            highScoreTable[rank] = DecodeEntry(bytes + (rank - 1) * kHighScoreRecordBytes);
        }
    } else {
        RewriteFile(file, kHighScoreFile, kHighScoreRecordBytes);
        for (int rank = 1; rank <= kRanks; ++rank) {
            uint8_t record[kHighScoreRecordBytes];
            highScoreTable[rank] = EmptyEntry();
            EncodeEntry(highScoreTable[rank], record);
            WriteRecords(file, record, 1);
        }
        CloseFile(file);
    }
    RememberCompletedTable();
    tableLoaded = true;
}

// Replacing the file in one step keeps the old table whole when the disk is full.
void SaveHighScores() {
    WriteTable(highScoreTable);
}

void SaveCompletedHighScores() {
    if (tableLoaded) {
        WriteTable(completedTable);
    }
}

void EnterHighScore() {
    int place = 0;
    for (int p = 1; p <= kRanks && place == 0; ++p) {
        if (highScoreTable[p].score <= score) {
            place = p;
        }
    }
    if (place == 0) {
        return;
    }
    for (int k = kRanks; k >= place + 1; --k) {
        highScoreTable[k] = highScoreTable[k - 1];
    }
    const std::string name = ReadName();
    highScoreTable[place] = {name.substr(0, kMaxNameLength), score};
    RememberCompletedTable();
    ShowTopTen();
}

void ShowTopTen() {
    const int16_t s = profile.scale;
    const int16_t rightX = displayKind == kVga256 ? kVgaMaxX : GetMaxX();
    DrawPanel();
    DrawLabel(static_cast<int16_t>(kHeadingX * s), 10, "PALVEK TOP 10");
    for (int i = 1; i <= kRanks; ++i) {
        const auto y = static_cast<int16_t>(12 * i + 15);
        DrawLabel(static_cast<int16_t>(kNameX * s), y, highScoreTable[i].name);
        DrawLabel(static_cast<int16_t>(rightX - kScoreFromRight * s), y,
                  RightAligned(highScoreTable[i].score, kScoreWidth));
    }
    DrawLabel(static_cast<int16_t>(kHeadingX * s), 170, "PRESS ANY KEY");
    while (!KeyAvailable()) {
    }
    ReadKeyByte();
    for (int i = 0; i < kSwallowedBytes; ++i) {
        if (KeyAvailable()) {
            ReadKeyByte();
        }
    }
    ClearPanel(static_cast<uint8_t>(wellColor));
}
