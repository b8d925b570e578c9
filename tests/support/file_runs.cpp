/*
 * Supplies the file, thread and table helpers of the whole-program tests. RunPalvekWith chains
 * StartPalvek and WaitForPalvek, giving both the same error file so that the second can read what
 * the program wrote. TableFile and TableEntriesOf are the two directions of one byte layout, so a
 * change to the record has to be made in both.
 */
#include "support/file_runs.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

namespace {

// One length byte, kNameBytes of name and four score bytes: 1 + 15 + 4 = 20.
constexpr size_t kRecordBytes = 20;
constexpr size_t kNameBytes = 15;
constexpr int kRanks = 10;

}  // namespace

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool LeftBeside(const std::string& directory, const std::string& name) {
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
        // With position 0, rfind tests only the start of the name; the dot after NAME keeps "a"
        // from matching ".ab.x".
        if (entry.path().filename().string().rfind("." + name + ".", 0) == 0) {
            return true;
        }
    }
    return false;
}

void CopyFiles(const std::string& from, const std::string& to) {
    for (const auto& entry : std::filesystem::directory_iterator(from)) {
        std::filesystem::copy_file(entry.path(), to / entry.path().filename());
    }
}

void RunInParallel(int count, const std::function<void(int)>& job) {
    // hardware_concurrency may be 0 when unknown, which the clamp turns into 1 thread; 6 gives 3
    // and 16 gives 4.
    const int threads = std::clamp(static_cast<int>(std::thread::hardware_concurrency()) / 2, 1, 4);
    std::atomic<int> next{0};
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t) {
        pool.emplace_back([&] {
            // The shared counter hands each index to one thread; a thread stops at its first index
            // of count or more.
            for (int i = next++; i < count; i = next++) {
                job(i);
            }
        });
    }
    for (auto& thread : pool) {
        thread.join();
    }
}

int ReportedOperations(const std::string& reportFile) {
    const std::string text = ReadText(reportFile);
    return text.empty() ? 0 : std::stoi(text);
}

Ended RunPalvekWith(const Launch& launch, int limitMs) {
    const std::string errFile = launch.directory + "/.stderr";
    return WaitForPalvek(StartPalvek(launch, errFile), errFile, limitMs);
}

std::vector<uint8_t> TableFile(const TableEntries& entries) {
    std::vector<uint8_t> file;
    for (const auto& [name, score] : AllTen(entries)) {
        file.push_back(static_cast<uint8_t>(name.size()));
        std::string field = name;
        field.resize(kNameBytes, ' ');
        file.insert(file.end(), field.begin(), field.end());
        const auto value = static_cast<uint32_t>(score);
        for (int i = 0; i < 4; ++i) {
            file.push_back(static_cast<uint8_t>(value >> (8 * i)));
        }
    }
    return file;
}

TableEntries TableEntriesOf(const std::vector<uint8_t>& file) {
    TableEntries entries;
    if (file.size() != kRanks * kRecordBytes) {
        return entries;
    }
    for (size_t at = 0; at < file.size(); at += kRecordBytes) {
        const size_t length = std::min<size_t>(file[at], kNameBytes);
        uint32_t value = 0;
        for (int i = 0; i < 4; ++i) {
            // Bytes 16 to 19 hold the score, lowest first: 2C 01 00 00 gives 0x2C + 0x100 = 300.
            value |= static_cast<uint32_t>(file[at + 16 + i]) << (8 * i);
        }
        entries.emplace_back(std::string(file.begin() + at + 1, file.begin() + at + 1 + length),
                             static_cast<int32_t>(value));
    }
    return entries;
}

TableEntries AllTen(const TableEntries& entries) {
    TableEntries all = entries;
    // resize also drops entries past the tenth, so TableFile writes 200 bytes for any input.
    all.resize(kRanks, {std::string(kNameBytes, ' '), 0});
    return all;
}
