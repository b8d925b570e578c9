// The cost of saving the top-ten table safely (a new file synced, renamed over the old one,
// the directory synced) against writing it in place without a sync, as the game once did;
// and the same after a large unsynced write beside it, such as a long sound log, which a
// sync may have to wait for on some file systems.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <vector>

#include "platform/machine/safe_write.h"
#include "support/test_support.h"

namespace {

constexpr size_t kTableBytes = 200;
constexpr size_t kLargeLogBytes = 16 << 20;

void WriteInPlace(const std::string& path, const std::vector<uint8_t>& bytes) {
    const int handle = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (::write(handle, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
        std::abort();
    }
    ::close(handle);
}

void BM_SaveTableSafely(benchmark::State& state) {
    ScratchDir dir;
    const std::vector<uint8_t> table(kTableBytes, 7);
    for (auto _ : state) {
        if (WriteFileSafely(dir.File("PALVEK.TOP"), table)) {
            state.SkipWithError("the save failed");
        }
    }
}
BENCHMARK(BM_SaveTableSafely)->Unit(benchmark::kMicrosecond);

void BM_SaveTableInPlaceWithoutSync(benchmark::State& state) {
    ScratchDir dir;
    const std::vector<uint8_t> table(kTableBytes, 7);
    for (auto _ : state) {
        WriteInPlace(dir.File("PALVEK.TOP"), table);
    }
}
BENCHMARK(BM_SaveTableInPlaceWithoutSync)->Unit(benchmark::kMicrosecond);

void BM_SaveTableSafelyAfterALargeLog(benchmark::State& state) {
    ScratchDir dir;
    const std::vector<uint8_t> table(kTableBytes, 7);
    const std::vector<uint8_t> log(kLargeLogBytes, 'x');
    for (auto _ : state) {
        state.PauseTiming();
        WriteInPlace(dir.File("sound.log"), log);
        state.ResumeTiming();
        if (WriteFileSafely(dir.File("PALVEK.TOP"), table)) {
            state.SkipWithError("the save failed");
        }
    }
}
BENCHMARK(BM_SaveTableSafelyAfterALargeLog)->Unit(benchmark::kMicrosecond)->Iterations(20);

}  // namespace
