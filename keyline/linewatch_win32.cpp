// Our headers first: the interface's constants share their names with windows.h macros.
#include "keyline/linewatch_win32.h"

#include <chrono>
#include <string>

#include <windows.h>

// windows.h's macros of these names would stand for the comm interface's own.
#undef CreateFile
#undef INVALID_HANDLE_VALUE

namespace brelvia {

namespace {

int64_t NowUs() {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

uint32_t EventOf(TStatusLine line) {
    switch (line) {
        case TStatusLine::Cts:
            return EV_CTS;
        case TStatusLine::Dsr:
            return EV_DSR;
        case TStatusLine::Dcd:
            return EV_RLSD;
        case TStatusLine::Ri:
            return EV_RING;
    }
    return 0;
}

// How long the watch may wait for its stop beyond a cancelled wait's bound.
constexpr DWORD kStopMs = 2 * kCommCancelMs + 500;

}  // namespace

struct TLineWatchWin32::TRun {
    TRun(ICommApi& c, ICommWait& w, TLineSink s, const TFootSwitchSpec& watched, unsigned r)
        : comm(c), wait(w), sink(std::move(s)), setup(watched), run(r) {}
    ~TRun() {
        for (HANDLE h : {stop, done})
            if (h) ::CloseHandle(h);
    }
    TRun(const TRun&) = delete;
    TRun& operator=(const TRun&) = delete;

    ICommApi& comm;
    ICommWait& wait;
    const TLineSink sink;
    const TFootSwitchSpec setup;
    const unsigned run;
    HANDLE stop = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE done = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);

    bool Stopping() const { return ::WaitForSingleObject(stop, 0) == WAIT_OBJECT_0; }
    // Waits `ms` unless stopped first; false once stopping.
    bool Pause(int64_t ms) const {
        return ::WaitForSingleObject(stop, static_cast<DWORD>(ms < 0 ? 0 : ms)) == WAIT_TIMEOUT;
    }

    // Opens the port for the line's events; RTS and DTR low, or raised to power the switch.
    TCommHandle Open() {
        const TCommHandle h = comm.CreateFile("\\\\.\\" + setup.target, false);
        uint32_t status = 0;
        if (h == INVALID_HANDLE_VALUE) return h;
        if (!comm.GetCommModemStatus(h, status) || !wait.SetCommMask(h, EventOf(setup.line))) {
            comm.CloseHandle(h);
            return INVALID_HANDLE_VALUE;
        }
        comm.EscapeCommFunction(h, setup.power ? SETRTS : CLRRTS);
        comm.EscapeCommFunction(h, setup.power ? SETDTR : CLRDTR);
        return h;
    }

    void Run() {
        bool away = false;
        while (!Stopping()) {
            const TCommHandle h = Open();
            if (h == INVALID_HANDLE_VALUE) {
                if (!away) sink(TLineEvent::Gone, run);
                away = true;
                if (!Pause(kLineWatchRetryMs)) break;
                continue;
            }
            if (away) sink(TLineEvent::Back, run);
            away = false;
            Watch(h);
            comm.CloseHandle(h);
            if (Stopping()) break;
            sink(TLineEvent::Gone, run);
            away = true;
        }
        ::SetEvent(done);
    }

    // Watches one open port until it goes or the watch stops.
    void Watch(TCommHandle h) {
        TSwitchDebounce debounce;
        for (;;) {
            uint32_t status = 0;
            if (!comm.GetCommModemStatus(h, status)) return;
            if (const auto pressed = debounce.Seen(SwitchPressed(status, setup), NowUs()))
                sink(*pressed ? TLineEvent::Pressed : TLineEvent::Released, run);
            if (const int64_t due = debounce.QuietUntil()) {
                if (!Pause((due - NowUs() + 999) / 1000)) return;
                continue;
            }
            // A change between the reading and the wait is kept by the driver for the wait,
            // which then ends at once.
            uint32_t events = 0;
            const TCommWaitResult r =
                wait.WaitCommEvent(h, reinterpret_cast<intptr_t>(stop), kLineWatchAliveMs, events);
            if (r == TCommWaitResult::Stopped) return;
            // A wait the port refused while it still answers: again after a moment, not in a
            // spin; the reading above tells a port that has gone.
            if (r == TCommWaitResult::Failed && !Pause(kLineWatchRetryMs / 10)) return;
        }
    }
};

TLineWatchWin32::TLineWatchWin32(ICommApi& comm, ICommWait& wait, TLineSink sink)
    : FComm(comm), FWait(wait), FSink(std::move(sink)) {}

TLineWatchWin32::~TLineWatchWin32() {
    Stop();
}

unsigned TLineWatchWin32::Start(const TFootSwitchSpec& setup, bool keys) {
    Stop();
    const unsigned number = ++FRuns;
    // The keying's own open would find the port taken by the watch.
    if (keys) return number;
    FRun = std::make_shared<TRun>(FComm, FWait, FSink, setup, number);
    if (!FRun->stop || !FRun->done) {
        FRun.reset();
        return number;
    }
    FThread = std::thread([run = FRun] { run->Run(); });
    return number;
}

void TLineWatchWin32::Stop() {
    if (!FThread.joinable()) return;
    ::SetEvent(FRun->stop);
    if (::WaitForSingleObject(FRun->done, kStopMs) == WAIT_OBJECT_0)
        FThread.join();
    else
        FThread.detach();
    FRun.reset();
}

}  // namespace brelvia
