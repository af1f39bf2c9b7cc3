#include "app/host.h"

#include <exception>
#include <utility>

namespace brelvia {

void THost::Run(const std::function<void()>& handler) {
    try {
        handler();
    } catch (const std::exception& e) {
        Report(e.what());
    }
    Sync();
}

void THost::Report(const std::string& message) {
    std::string text = ReportText(message);
    if (!FReports.Opening(text)) return;
    FWaiting.push_back(std::move(text));
    // One posted call per report: each shows the oldest waiting, so the order is kept also when
    // a box is opened inside the loop of another.
    FPoster.Post([this] { ShowNext(); });
}

void THost::ShowNext() {
    if (FWaiting.empty()) return;
    const std::string text = std::move(FWaiting.front());
    FWaiting.pop_front();
    ++FShown;
    FBox.Show(text);
    --FShown;
    FReports.Closed(text);
    // The hot key that closed the box does not count as a press.
    FForm.view.reportActive = false;
    Run([this] { FForm.ReportClosed(); });
}

void THost::ShowWaiting() {
    // The posted calls of these reports find none left to show.
    while (!FWaiting.empty()) ShowNext();
}

void THost::Sync() {
    FMirror.Push();
    const bool needed = FForm.WatchNeeded();
    if (needed && !FWatch.Running()) FWatch.Start(kWatchMs);
    if (!needed && FWatch.Running()) FWatch.Stop();
}

void THost::WatchTick() {
    Run([this] {
        if (FForm.WatchNeeded()) FForm.WatchTick();
    });
}

bool THost::KeyerDone() {
    Run([this] { FForm.KeyerDone(); });
    return FForm.CloseWanted();
}

bool THost::Close() {
    bool closed = false;
    Run([&] { closed = FForm.FormClose(); });
    return closed;
}

}  // namespace brelvia
