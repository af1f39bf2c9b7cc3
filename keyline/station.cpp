#include "keyline/station.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <utility>

namespace brelvia {

namespace {

void SleepMs(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

}  // namespace

TStation::TStation(ITimer& timer, IClock*& clock, std::function<void(int)> sleep)
    : FTimer(timer), FClock(clock), FSleep(sleep ? std::move(sleep) : SleepMs) {}

TOutputState TStation::State() const {
    bool all = !FStates.empty(), any = false;
    for (const TOutput& output : FStates) {
        const TOutputState state = output.State();
        if (state == TOutputState::Unconfirmed || state == TOutputState::Lost) return state;
        all = all && state == TOutputState::Keyed;
        any = any || state != TOutputState::Released;
    }
    if (all) return TOutputState::Keyed;
    if (!any && !Busy()) return TOutputState::Released;
    return FWant ? TOutputState::Keying : TOutputState::Releasing;
}

bool TStation::ShowsKeyed() const {
    return std::any_of(FStates.begin(), FStates.end(),
                       [](const TOutput& output) { return output.ShowsKeyed(); });
}

bool TStation::OutputBusy() const {
    return std::any_of(FStates.begin(), FStates.end(),
                       [](const TOutput& output) { return output.Busy(); });
}

bool TStation::Busy() const {
    return OutputBusy() || FTimer.Running();
}

void TStation::Key(std::vector<TStationOutput> outputs) {
    FTimer.Stop();
    FOutputs = std::move(outputs);
    FStates.assign(FOutputs.size(), TOutput());
    FKeyedAt.assign(FOutputs.size(), 0);
    FReleasedAt.assign(FOutputs.size(), 0);
    FWant = true;
    FTailDue = false;
    std::exception_ptr failure;
    Advance(false, failure);
    Rethrow(failure);
}

void TStation::Release(int tailMs) {
    if (FWant && tailMs > 0) {
        // Keyed a while longer; a press meanwhile cancels the release.
        if (!FTailDue) FTailAt = FClock->NowUs() + int64_t{tailMs} * 1000;
        FTailDue = true;
    } else {
        FWant = false;
        FTailDue = false;
    }
    std::exception_ptr failure;
    Advance(true, failure);
    Rethrow(failure);
}

void TStation::TurnWish() {
    if (FTailDue)
        FTailDue = false;
    else
        FWant = !FWant;
    std::exception_ptr failure;
    Advance(false, failure);
    Rethrow(failure);
}

void TStation::WantReleased() {
    FWant = false;
    FTailDue = false;
}

void TStation::Answered(TOutput::TFollow& follow, bool closing) {
    follow = TOutput::TFollow::Nothing;
    // A keying that failed on the way, or a release: never a keying after it.
    EachOutput([closing](TOutput& output) {
        if (output.Busy()) return;
        TOutput::TFollow ignored = TOutput::TFollow::Nothing;
        output.Answered(ignored, closing);
    });
}

void TStation::Watch() {
    // A target gone: a lost link never keys again by itself, and the rest is released.
    EachOutput([](TOutput& output) { output.Watch(); });
}

void TStation::EachOutput(const std::function<void(TOutput&)>& step) {
    std::exception_ptr failure;
    for (size_t i = 0; i < FStates.size(); ++i) {
        const TOutputState before = FStates[i].State();
        try {
            step(FStates[i]);
        } catch (const std::exception&) {
            FWant = false;
            FTailDue = false;
            if (!failure) failure = std::current_exception();
        }
        Note(i, before);
    }
    Advance(false, failure);
    Rethrow(failure);
}

void TStation::ReleaseQuietly() noexcept {
    FTimer.Stop();
    FWant = false;
    FTailDue = false;
    bool released = false;
    for (size_t i = FStates.size(); i-- > 0;) {
        if (!Up(i)) continue;
        if (released && FOutputs[i].tailMs > 0) FSleep(FOutputs[i].tailMs);
        FStates[i].ReleaseQuietly();
        released = true;
    }
}

void TStation::Note(size_t i, TOutputState before) {
    const TOutputState state = FStates[i].State();
    if (state == before) return;
    if (state == TOutputState::Keyed) FKeyedAt[i] = FClock->NowUs();
    if (state == TOutputState::Released) FReleasedAt[i] = FClock->NowUs();
}

void TStation::Rethrow(const std::exception_ptr& failure) {
    if (failure) std::rethrow_exception(failure);
}

bool TStation::WaitUntil(int64_t due) {
    const int64_t left = due - FClock->NowUs();
    if (left <= 0) return true;
    // The timers count whole ms and tick up to one late: a wait asks for the ms it has in
    // full, and what is left after the tick (under one ms) is waited out in 0 ms ticks.
    FTimer.Start(static_cast<unsigned>(left / 1000));
    return false;
}

void TStation::Advance(bool retryUnconfirmed, std::exception_ptr& failure) {
    FTimer.Stop();
    if (OutputBusy()) return;
    if (FTailDue) {
        if (!WaitUntil(FTailAt)) return;
        FTailDue = false;
        FWant = false;
    }
    while (FWant ? KeyStep(failure) : ReleaseStep(retryUnconfirmed, failure)) {
        retryUnconfirmed = false;
    }
}

bool TStation::KeyStep(std::exception_ptr& failure) {
    const size_t n = FStates.size();
    size_t next = 0;
    while (next < n && Up(next)) ++next;
    if (next == n) return false;  // all keyed
    // Never an output keyed while one after it may still be: that one is released first.
    for (size_t i = next + 1; i < n; ++i)
        if (Up(i)) return ReleaseStep(false, failure);
    if (next > 0) {
        // The output before keyed, and confirmed so, for its lead.
        if (FStates[next - 1].State() != TOutputState::Keyed) return false;
        if (!WaitUntil(FKeyedAt[next - 1] + int64_t{FOutputs[next - 1].leadMs} * 1000))
            return false;
    }
    const TOutputState before = FStates[next].State();
    try {
        FStates[next].Key(*FOutputs[next].keyer, FOutputs[next].request);
    } catch (const std::exception&) {
        FWant = false;
        if (!failure) failure = std::current_exception();
    }
    Note(next, before);
    // Went on to the worker: its answer goes on.
    return !FStates[next].Busy();
}

bool TStation::ReleaseStep(bool retryUnconfirmed, std::exception_ptr& failure) {
    size_t top = FStates.size();
    while (top > 0 && !Up(top - 1)) --top;
    if (top == 0) return false;  // all released
    const size_t i = top - 1;
    TOutput& output = FStates[i];
    // A release not confirmed is the watch's to try again (or a press's), and holds the
    // outputs before it keyed: the radio may still be sending.
    if (output.State() == TOutputState::Unconfirmed && !retryUnconfirmed) return false;
    if (i + 1 < FStates.size() &&
        !WaitUntil(FReleasedAt[i + 1] + int64_t{FOutputs[i].tailMs} * 1000))
        return false;
    const TOutputState before = output.State();
    try {
        output.Release();
    } catch (const std::exception&) {
        // Not confirmed: whatever the presses asked for, nothing keys again by itself.
        FWant = false;
        if (!failure) failure = std::current_exception();
    }
    Note(i, before);
    return !output.Busy() && output.State() == TOutputState::Released;
}

}  // namespace brelvia
