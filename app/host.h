// What each front-end does around the window's logic, once for both: each event's handler is
// run and what it raises is reported, the port watch ticks while there is something to watch,
// the worker's news is shown and a close that waited for it happens.
//
// A report is never shown inside the handler that raised it. A box runs its own loop, and Qt
// does not tick a timer again while that timer's own tick is still running: a box opened inside
// the port watch's tick held the watch, and the unconfirmed release it tries again, for as long
// as the operator left it open. So each report is queued and shown from an event of its own
// once the handler has returned; no handler, timer or watch tick is ever inside a box.
#pragma once

#include <deque>
#include <functional>
#include <string>

#include "app/errorreport.h"
#include "app/frmmain.h"
#include "app/poster.h"
#include "app/reportbox.h"
#include "app/viewmirror.h"
#include "core/timer.h"

namespace brelvia {

class THost {
public:
    // The watch's period: a vanished port, a transmit time-out and an unconfirmed release are
    // each seen within it.
    static constexpr unsigned kWatchMs = 150;

    // `watch` is the port watch's timer; the front-end sends its ticks to WatchTick.
    THost(TfrmMain& form, TViewMirror& mirror, IPoster& poster, IReportBox& box, ITimer& watch)
        : FForm(form), FMirror(mirror), FPoster(poster), FBox(box), FWatch(watch) {}

    // Runs one event of the logic; what it raises is reported. The window then shows the view.
    void Run(const std::function<void()>& handler);
    // The report of `message` is shown once the running handler has returned, after the
    // reports before it. One whose text equals a report waiting or on screen is dropped: the
    // operator never finds a stack of identical boxes.
    void Report(const std::string& message);
    // Shows the view elements that changed since the last call, and starts or stops the watch:
    // it runs only while the line is keyed or capture is down, so an idle program has no timer
    // of its own.
    void Sync();
    // The watch's tick.
    void WatchTick();
    // A job of the worker has ended: the window shows its outcome. True once a close that
    // waited for the target's release is to happen now.
    bool KeyerDone();
    // The window is asked to close: true when it is to go. False when the close was abandoned
    // (reported) or waits for the target to answer the release (KeyerDone tells when).
    bool Close();
    // Shows the reports waiting, one after another, now: the start's, before the window opens.
    void ShowWaiting();
    // Whether an error report is on screen; a press of the hot key may then be meant for it.
    bool ReportShown() const { return FShown > 0; }

private:
    void ShowNext();

    TfrmMain& FForm;
    TViewMirror& FMirror;
    IPoster& FPoster;
    IReportBox& FBox;
    ITimer& FWatch;
    TOpenReports FReports;  // waiting or on screen
    std::deque<std::string> FWaiting;
    int FShown = 0;  // boxes on screen: one opened while another is open stands on top of it
};

}  // namespace brelvia
