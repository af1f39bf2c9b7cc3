// Speed of the level of one 1024-byte block: the work done on the GUI thread every 128 ms.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "voice/capture.h"

namespace {

void BM_BlockLevel(benchmark::State& state) {
    std::vector<uint8_t> buffer(brelvia::kBlockSamples);
    std::mt19937 rng(1);
    for (auto& b : buffer) b = static_cast<uint8_t>(rng());
    brelvia::TWaveHdr hdr;
    hdr.lpData = buffer.data();
    hdr.dwBufferLength = brelvia::kBlockSamples;
    hdr.dwBytesRecorded = brelvia::kBlockSamples;
    hdr.dwFlags = brelvia::WHDR_DONE | brelvia::WHDR_PREPARED;
    for (auto _ : state) {
        benchmark::DoNotOptimize(buffer.data());
        benchmark::DoNotOptimize(brelvia::BlockLevel(hdr));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * brelvia::kBlockSamples);
}
BENCHMARK(BM_BlockLevel);

}  // namespace
