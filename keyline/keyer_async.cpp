/*
 * Runs another keyer's Key and Release on a worker and keeps a copy of the state they leave. Post
 * counts an operation in; the worker runs it, then stores its outcome and counts it out under one
 * hold of FLock, so a caller that sees Pending false also sees the final state.
 */
#include "keyline/keyer_async.h"

#include <exception>
#include <utility>

namespace brelvia {

TAsyncKeyer::~TAsyncKeyer() {
    WaitIdle();
}

void TAsyncKeyer::WaitIdle() {
    std::unique_lock<std::mutex> hold(FLock);
    FEnded.wait(hold, [this] { return FUnderWay == 0; });
}

// While something is pending, FOpen may be out of date (a release may still be queued), so the
// keying is posted even if it reads true.
bool TAsyncKeyer::Key(const TKeyRequest& request) {
    if (!Pending() && Open()) return true;
    Post([this, request] { FInner.Key(request); });
    return false;
}

void TAsyncKeyer::Release() {
    if (!Pending() && !Open() && !Unconfirmed()) return;
    Post([this] { FInner.Release(); });
}

void TAsyncKeyer::CheckPresent() {
    // Nothing on the worker touches the inner keyer now, and only this thread posts.
    if (!Pending()) FInner.CheckPresent();
}

bool TAsyncKeyer::Open() const {
    const std::lock_guard<std::mutex> hold(FLock);
    return FOpen;
}

bool TAsyncKeyer::Unconfirmed() const {
    const std::lock_guard<std::mutex> hold(FLock);
    return FUnconfirmed;
}

bool TAsyncKeyer::Pending() const {
    const std::lock_guard<std::mutex> hold(FLock);
    return FUnderWay > 0;
}

void TAsyncKeyer::Settle() {
    std::exception_ptr failure;
    {
        const std::lock_guard<std::mutex> hold(FLock);
        if (FUnderWay > 0 || !FFailure) return;
        failure = std::exchange(FFailure, nullptr);
    }
    // As the operation raised it, of its own kind.
    std::rethrow_exception(failure);
}

void TAsyncKeyer::Post(std::function<void()> operation) {
    {
        const std::lock_guard<std::mutex> hold(FLock);
        // Counted before the worker gets it, so the worker's decrement cannot come first.
        ++FUnderWay;
    }
    FWorker.Post([this, operation = std::move(operation)] {
        std::exception_ptr failure;
        try {
            operation();
        } catch (const std::exception&) {
            failure = std::current_exception();
        }
        const std::lock_guard<std::mutex> hold(FLock);
        // When a keying and then its release fail, Settle raises the keying's failure.
        if (failure && !FFailure) FFailure = failure;
        FOpen = FInner.Open();
        FUnconfirmed = FInner.Unconfirmed();
        --FUnderWay;
        // Notified with the lock held, so WaitIdle cannot return and let FEnded be destroyed
        // during the call.
        FEnded.notify_all();
    });
}

}  // namespace brelvia
