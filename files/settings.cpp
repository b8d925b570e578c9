#include "files/settings.h"

#include "display/display_profile.h"
#include "platform/machine/dosfile.h"

int16_t gameSpeed = kDefaultGameSpeed;
int16_t cgaPaletteIndex = 0;

namespace {

constexpr const char* kSettingsFile = "PALVEK.CFG";
constexpr int32_t kRecordBytes = 4;

int16_t LoadInt16(const uint8_t* at) {
    // The file holds the word as two bytes, low first; a high bit set makes it negative.
    return static_cast<int16_t>(at[0] | at[1] << 8);
}

void StoreInt16(uint8_t* at, int16_t value) {
    at[0] = static_cast<uint8_t>(value);
    at[1] = static_cast<uint8_t>(static_cast<uint16_t>(value) >> 8);
}

}  // namespace

bool FileExists(const std::string& name) {
    return FindDirectoryEntry(name) != kDosNoMoreFiles;
}

// A damaged file's values are made playable: the speed is brought into the range the options
// screen keeps, and an unknown CGA palette becomes the first.
void LoadSettings() {
    if (!FileExists(kSettingsFile)) {
        return;
    }
    DosFile file;
    uint8_t record[kRecordBytes];
    ResetFile(file, kSettingsFile, kRecordBytes);
    ReadRecords(file, record, 1);
    CloseFile(file);
    gameSpeed = LoadInt16(record);
    cgaPaletteIndex = LoadInt16(record + 2);
    if (gameSpeed < kFastestGameSpeed) {
        gameSpeed = kFastestGameSpeed;
    } else if (gameSpeed > kSlowestGameSpeed) {
        gameSpeed = kSlowestGameSpeed;
    }
    if (cgaPaletteIndex < 0 || cgaPaletteIndex >= kCgaModeCount) {
        cgaPaletteIndex = 0;
    }
}

// An existing file keeps whatever follows the record; both ways the file is replaced whole.
void SaveSettings() {
    const DirectoryLock lock(kSettingsFile);
    uint8_t record[kRecordBytes];
    StoreInt16(record, gameSpeed);
    StoreInt16(record + 2, cgaPaletteIndex);
    if (FileExists(kSettingsFile)) {
        OverwriteFileStart(kSettingsFile, record, kRecordBytes);
    } else {
        ReplaceFile(kSettingsFile, record, kRecordBytes);
    }
}
