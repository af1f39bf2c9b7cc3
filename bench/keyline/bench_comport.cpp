// The port component's own cost for one key press and release: Open, SetRTS, SetDTR, Close over
// a comm API that does nothing, so only the core's work is timed.
#include <benchmark/benchmark.h>

#include "keyline/comport.h"

namespace brelvia {
namespace {

class TNoOpCommApi : public ICommApi {
public:
    TCommHandle CreateFile(const std::string&, bool) override { return 3; }
    uint32_t GetLastError() override { return 0; }
    bool SetupComm(TCommHandle, int32_t, int32_t) override { return true; }
    bool SetCommState(TCommHandle, const TDCB& dcb) override {
        benchmark::DoNotOptimize(dcb);
        return true;
    }
    bool SetCommTimeouts(TCommHandle, const TCOMMTIMEOUTS& t) override {
        benchmark::DoNotOptimize(t);
        return true;
    }
    bool EscapeCommFunction(TCommHandle, uint32_t) override { return true; }
    bool PurgeComm(TCommHandle, uint32_t) override { return true; }
    bool GetCommModemStatus(TCommHandle, uint32_t& status) override {
        status = 0;
        return true;
    }
    bool CloseHandle(TCommHandle) override { return true; }
};

void BM_KeyAndRelease(benchmark::State& state) {
    TNoOpCommApi api;
    TBComPort port(api);
    port.SetPort("COM12");
    for (auto _ : state) {
        port.Open();
        port.SetRTS(true);
        port.SetDTR(false);
        port.Close();
    }
}
BENCHMARK(BM_KeyAndRelease);

}  // namespace
}  // namespace brelvia
