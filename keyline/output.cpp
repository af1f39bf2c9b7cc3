#include "keyline/output.h"

#include <exception>
#include <utility>

#include "keyline/comport.h"

namespace brelvia {

const char* StateName(TOutputState state) {
    switch (state) {
        case TOutputState::Released:
            return "released";
        case TOutputState::Keying:
            return "keying";
        case TOutputState::Keyed:
            return "keyed";
        case TOutputState::Releasing:
            return "releasing";
        case TOutputState::Unconfirmed:
            return "unconfirmed";
        case TOutputState::Lost:
            return "lost";
    }
    return "?";
}

bool TOutput::ShowsKeyed() const {
    return FState != TOutputState::Released && FState != TOutputState::Keying;
}

TOutputState TOutput::Settled() const {
    if (FKeyer == nullptr) return TOutputState::Released;
    if (FKeyer->Unconfirmed()) return TOutputState::Unconfirmed;
    return FKeyer->Open() ? TOutputState::Keyed : TOutputState::Released;
}

void TOutput::Key(IKeyer& keyer, const TKeyRequest& request) {
    FKeyer = &keyer;
    FWant = true;
    FQuiet = false;
    FState = TOutputState::Keying;
    bool keyed = false;
    try {
        keyed = keyer.Key(request);
    } catch (const std::exception&) {
        // Released, or unconfirmed when the target may have keyed before it failed.
        FState = Settled();
        FWant = false;
        throw;
    }
    if (keyed) {
        FState = TOutputState::Keyed;
    } else if (!keyer.Pending()) {
        FState = Settled();
        FWant = false;
    }
}

void TOutput::Release() {
    ReleaseWith(false);
}

void TOutput::ReleaseWith(bool quiet) {
    FWant = false;
    if (FKeyer == nullptr) return;
    if (FState != TOutputState::Lost) FState = TOutputState::Releasing;
    FQuiet = quiet;
    try {
        FKeyer->Release();
    } catch (const std::exception&) {
        FState = Settled();
        if (!quiet) throw;
        return;
    }
    if (!FKeyer->Pending()) FState = Settled();
}

void TOutput::Answered(TFollow& follow, bool closing) {
    follow = TFollow::Nothing;
    if (FKeyer == nullptr || FKeyer->Pending()) return;
    const bool quiet = std::exchange(FQuiet, false);
    try {
        FKeyer->Settle();
    } catch (const std::exception&) {
        // A failure is never followed by another try of the presses: a release that was not
        // confirmed is the watch's to try again.
        FState = Settled();
        FWant = ShowsKeyed();
        if (quiet && !closing) return;
        throw;
    }
    FState = Settled();
    if (FState == TOutputState::Unconfirmed) return;
    if (FWant != ShowsKeyed()) follow = FWant ? TFollow::Key : TFollow::Release;
}

void TOutput::Watch() {
    if (FKeyer == nullptr || Busy()) return;
    if (FState == TOutputState::Unconfirmed) {
        // Reported when it first failed; tried again quietly until the target confirms.
        ReleaseWith(true);
        return;
    }
    if (FState != TOutputState::Keyed) return;
    try {
        FKeyer->CheckPresent();
    } catch (const ETargetError&) {
        // The failed check is the one report; what the release of what is left says adds
        // nothing. A lost link never keys again by itself: only a new press keys.
        FState = TOutputState::Lost;
        ReleaseWith(true);
        throw;
    }
}

void TOutput::ReleaseQuietly() noexcept {
    FWant = false;
    if (FKeyer == nullptr) return;
    try {
        FKeyer->Release();
    } catch (const std::exception&) {
        // The target ends closed all the same; nothing is left to report to.
    }
    FState = Settled();
}

}  // namespace brelvia
