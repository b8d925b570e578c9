/*
 * Prepares a directory for the screen tour and runs the program there once with the fixed key
 * script. RunTour copies the data files, adds a top-ten table built byte by byte and passes on the
 * result of the run. TourShots lists the expected screenshots, and its names have to match those
 * the key script asks for.
 */
#include "support/tour.h"

#include <filesystem>

namespace {

struct TopTenEntry {
    std::string name;
    int32_t score;
};

// Seven results above the empty places, so that a game ended at once (score 0) enters at
// rank 8: names with umlauts and sharp s, one of the full 15 characters, and a score of
// seven digits.
const TopTenEntry kTopTenBefore[] = {
    {"Stefan", 1234567},
    {"J\x81rgen M\x81ller", 250000},
    {"Wei\xE1", 99999},
    {"Max", 4711},
    {"Eva", 815},
    {"Tom", 42},
    {"F\x81nfzehn Zeiche", 7},
};

// A record is 20 bytes: the name's length, 15 characters padded with spaces, and the score in four
// bytes, low byte first, so 4711 is stored as 67 12 00 00 in hex. A name over 15 characters would
// run into the score.
void WriteTopTen(const ScratchDir& dir) {
    std::vector<uint8_t> file;
    for (int rank = 0; rank < 10; ++rank) {
        const bool used = rank < static_cast<int>(std::size(kTopTenBefore));
        const std::string name = used ? kTopTenBefore[rank].name : std::string(15, ' ');
        const int32_t score = used ? kTopTenBefore[rank].score : 0;
        std::vector<uint8_t> record(20, ' ');
        record[0] = static_cast<uint8_t>(name.size());
        std::copy(name.begin(), name.end(), record.begin() + 1);
        for (int i = 0; i < 4; ++i) {
            record[16 + i] = static_cast<uint8_t>(static_cast<uint32_t>(score) >> (8 * i));
        }
        file.insert(file.end(), record.begin(), record.end());
    }
    dir.Write("PALVEK.TOP", file);
}

}  // namespace

const std::vector<std::string>& TourShots() {
    static const std::vector<std::string> shots = {
        "title", "help",   "options",  "speedtest", "title-again",
        "name",  "topten", "question", "game",      "pause",
    };
    return shots;
}

RunResult RunTour(const ScratchDir& dir, char setup) {
    for (const auto& entry : std::filesystem::directory_iterator(PALVEK_DATA_DIR)) {
        std::filesystem::copy_file(entry.path(), dir.File(entry.path().filename().string()),
                                   std::filesystem::copy_options::overwrite_existing);
    }
    // Written after the copying, so a table among the data files cannot replace this one.
    WriteTopTen(dir);
    return RunPalvek(
        dir, {"--keys", PALVEK_GOLDEN_DIR "/tour.keys", "--headless", std::string(1, setup)});
}
