// Cost of one hot key question against a private X server (Xvfb): a key, a keypad digit (which
// also reads the lock state) and a mouse button.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "hotkey/keystate_x11.h"
#include "tests/hotkey/xvfb.h"

namespace {

void Query(benchmark::State& state, int vk) {
    brelvia::test::TXvfb server;
    if (server.Display().empty()) {
        state.SkipWithError("Xvfb is not available");
        return;
    }
    setenv("DISPLAY", server.Display().c_str(), 1);
    brelvia::TKeyStateX11 keys;
    for (auto _ : state) benchmark::DoNotOptimize(keys.GetAsyncKeyState(vk));
}

void BM_EscKey(benchmark::State& s) {
    Query(s, 0x1B);
}
void BM_Numpad1(benchmark::State& s) {
    Query(s, 0x61);
}
void BM_LeftButton(benchmark::State& s) {
    Query(s, 0x01);
}
void BM_NoDisplay(benchmark::State& state) {
    unsetenv("DISPLAY");
    brelvia::TKeyStateX11 keys;
    for (auto _ : state) benchmark::DoNotOptimize(keys.GetAsyncKeyState(0x1B));
}

BENCHMARK(BM_EscKey);
BENCHMARK(BM_Numpad1);
BENCHMARK(BM_LeftButton);
BENCHMARK(BM_NoDisplay);

}  // namespace
