#include "files/highscores.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "files/settings.h"
#include "platform/machine/dosfile.h"

HighScoreEntry highScoreTable[kRanks + 1];

namespace {

constexpr const char* kHighScoreFile = "PALVEK.TOP";
constexpr int32_t kTableBytes = kRanks * kHighScoreRecordBytes;
constexpr size_t kScoreOffset = 16;
constexpr uint8_t kNamePad = ' ';

// The table as this run read it, and the entries this run has completed since, in order.
HighScoreEntry loadedTable[kRanks + 1];
std::vector<HighScoreEntry> completedEntries;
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

void DecodeTable(const uint8_t* bytes, HighScoreEntry* table) {
    for (int rank = 1; rank <= kRanks; ++rank) {
        table[rank] = DecodeEntry(bytes + (rank - 1) * kHighScoreRecordBytes);
    }
}

// The first rank whose score is less than or equal to the new one (ties rank the newer result
// first); 0 when none is.
int PlaceFor(const HighScoreEntry* table, int32_t newScore) {
    for (int p = 1; p <= kRanks; ++p) {
        if (table[p].score <= newScore) {
            return p;
        }
    }
    return 0;
}

// The entry at rank 10 is lost.
void MakeRoom(HighScoreEntry* table, int place) {
    for (int k = kRanks; k >= place + 1; --k) {
        table[k] = table[k - 1];
    }
}

void InsertEntry(HighScoreEntry* table, const HighScoreEntry& entry) {
    const int place = PlaceFor(table, entry.score);
    if (place != 0) {
        MakeRoom(table, place);
        table[place] = entry;
    }
}

void WriteTable(const HighScoreEntry* table) {
    uint8_t bytes[kTableBytes];
    EncodeTable(table, bytes);
    ReplaceFile(kHighScoreFile, bytes, kTableBytes);
}

// Another game in the same directory may have saved its table since this run read it. The
// table is therefore taken from the file as it is now, and this run's completed entries go
// into it by the rule that placed them after their games, so no player's entry is lost; when
// nobody else saved, this gives the table in memory. Saved entries are not saved twice.
void SaveCompletedEntries() {
    const DirectoryLock lock(kHighScoreFile);
    HighScoreEntry table[kRanks + 1];
    uint8_t bytes[kTableBytes];
    if (ReadFileIfWhole(kHighScoreFile, bytes, kTableBytes)) {
        DecodeTable(bytes, table);
    } else {
        std::copy(std::begin(loadedTable), std::end(loadedTable), std::begin(table));
    }
    for (const HighScoreEntry& entry : completedEntries) {
        InsertEntry(table, entry);
    }
    WriteTable(table);
    std::copy(std::begin(table), std::end(table), std::begin(loadedTable));
    completedEntries.clear();
}

}  // namespace

// Under the directory's lock, so that two games starting together create the file once.
void LoadHighScores() {
    const DirectoryLock lock(kHighScoreFile);
    if (FileExists(kHighScoreFile)) {
        DosFile file;
        uint8_t bytes[kTableBytes];
        ResetFile(file, kHighScoreFile, kHighScoreRecordBytes);
        ReadRecords(file, bytes, kRanks);
        CloseFile(file);
        DecodeTable(bytes, highScoreTable);
    } else {
        for (int rank = 1; rank <= kRanks; ++rank) {
            highScoreTable[rank] = EmptyEntry();
        }
        WriteTable(highScoreTable);
    }
    std::copy(std::begin(highScoreTable), std::end(highScoreTable), std::begin(loadedTable));
    completedEntries.clear();
    tableLoaded = true;
}

void SaveHighScores() {
    SaveCompletedEntries();
}

void SaveCompletedHighScores() {
    if (tableLoaded) {
        SaveCompletedEntries();
    }
}

int HighScorePlace(int32_t newScore) {
    return PlaceFor(highScoreTable, newScore);
}

void MakeRoomForHighScore(int place) {
    MakeRoom(highScoreTable, place);
}

void PutHighScore(int place, const std::string& name, int32_t newScore) {
    highScoreTable[place] = {name.substr(0, kMaxNameLength), newScore};
    completedEntries.push_back(highScoreTable[place]);
}
