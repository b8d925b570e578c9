// Writes the seed corpora of the fuzz targets into DIR/<target>/: the fixture data files as
// the game reads them, and a few near misses (one byte short, extra bytes at the end).
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;

Bytes ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteSeed(const fs::path& dir, const std::string& name, const Bytes& bytes) {
    fs::create_directories(dir);
    std::ofstream out(dir / name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

// The file itself, one byte short of it, and with bytes to spare.
void WriteVariants(const fs::path& dir, const Bytes& whole) {
    WriteSeed(dir, "whole", whole);
    WriteSeed(dir, "short", Bytes(whole.begin(), whole.end() - 1));
    Bytes longer = whole;
    longer.insert(longer.end(), 7, 0xA5);
    WriteSeed(dir, "longer", longer);
}

void AppendRecord(Bytes& table, const std::string& name, int32_t score, uint8_t length) {
    table.push_back(length);
    for (size_t i = 0; i < 15; ++i) {
        table.push_back(i < name.size() ? static_cast<uint8_t>(name[i]) : ' ');
    }
    for (int i = 0; i < 4; ++i) {
        table.push_back(static_cast<uint8_t>(static_cast<uint32_t>(score) >> (8 * i)));
    }
}

// A table in order, with an umlaut and a length byte above 15; then a new score and a display.
Bytes HighScoreSeed() {
    Bytes table;
    for (int rank = 1; rank <= 10; ++rank) {
        const std::string name = "Spieler \x84\x94\x81 " + std::to_string(rank);
        AppendRecord(table, name, 5000 - 400 * rank, rank == 4 ? 200 : name.size());
    }
    for (uint8_t byte : {0x10, 0x0E, 0x00, 0x00, 0x02}) {
        table.push_back(byte);
    }
    return table;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
        return 64;
    }
    const fs::path out = argv[1];
    ScratchDir fixtures;
    WriteFixtureData(fixtures.path());
    for (const char* kind : {"vga", "cga", "ega"}) {
        std::string suffix = kind;
        for (auto& c : suffix) {
            c = static_cast<char>(std::toupper(c));
        }
        WriteVariants(out / ("fuzz_title_" + suffix), ReadAll(fixtures.File("PALVEK." + suffix)));
        WriteVariants(out / ("fuzz_bricks_" + suffix), ReadAll(fixtures.File("PALVEC." + suffix)));
    }
    WriteSeed(out / "fuzz_settings", "speed60_c2", {60, 0, 2, 0});
    WriteSeed(out / "fuzz_settings", "ten_bytes", {0x1F, 0x01, 0x07, 0x00, 1, 2, 3, 4, 5, 6});
    WriteVariants(out / "fuzz_highscores", HighScoreSeed());
    const std::string game =
        "seed 7 F2 wait 300 SPACE wait 2000 ESC # a comment\n"
        "\"AB\xC3\xA4\" ENTER at 9000 chr:120 ext:59 S-F1 C-A shot a.png Y\n";
    WriteSeed(out / "fuzz_keyscript", "game", Bytes(game.begin(), game.end()));
    const std::string record = "seed 1\nat 12 chr:0\nat 4294967295 ext:255\n";
    WriteSeed(out / "fuzz_keyscript", "record", Bytes(record.begin(), record.end()));
    constexpr char kLine[] = "--seed=5\0--head\0--keys\0k.txt\0-v\0--\0--dir\0c";
    const std::string line(kLine, sizeof kLine - 1);
    WriteSeed(out / "fuzz_command_line", "options", Bytes(line.begin(), line.end()));
    return 0;
}
