// The tray icon over a notification area that refuses it for a while, as a shell that is not
// ready yet does early in a log-on: the icon is offered again at each tick of the window's
// retry timer, with the picture of that moment, until the shell takes it or the retries are
// used up.
#include "tray/tray_win32.h"

#include "tray/dpi_win32.h"

#include <windows.h>
#include <gtest/gtest.h>
// after windows.h, whose types it uses
#include <shellapi.h>

#include <string>
#include <vector>

namespace brelvia {
namespace {

struct TRequest {
    unsigned message;
    HICON icon;
};

// Refuses the first `refusals` adds; records every request.
class TRefusingArea : public INotifyArea {
public:
    TRefusingArea(int refusals, std::vector<TRequest>& log) : FRefusals(refusals), FLog(log) {}
    bool Notify(unsigned message, const void* data) override {
        FLog.push_back({message, static_cast<const NOTIFYICONDATAW*>(data)->hIcon});
        if (message == NIM_ADD && FRefusals > 0) {
            --FRefusals;
            return false;
        }
        return true;
    }

private:
    int FRefusals;
    std::vector<TRequest>& FLog;
};

int Adds(const std::vector<TRequest>& log) {
    int n = 0;
    for (const TRequest& r : log) n += r.message == NIM_ADD;
    return n;
}

// How many ticks the window's timer runs: it stops at the first tick that wants no more.
int TicksUntilDone(TTrayIconWin32& tray) {
    int ticks = 0;
    while (ticks < 10 * kTrayRetries) {
        ++ticks;
        if (!tray.RetryTick()) break;
    }
    return ticks;
}

TEST(TrayRetry, ARefusedIconIsOfferedAtEachTickUntilTheShellTakesItOrTimeIsUp) {
    struct {
        int refusals;
        bool addedAtStart;
        int ticks;  // that the retry timer runs, when it is started at all
        bool addedAtEnd;
    } const cases[] = {
        {0, true, 0, true},
        {1, false, 1, true},
        {5, false, 5, true},
        {kTrayRetries, false, kTrayRetries, true},  // taken at the very last offer
        {kTrayRetries + 1, false, kTrayRetries, false},
        {1000, false, kTrayRetries, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.refusals);
        std::vector<TRequest> log;
        TTrayIconWin32 tray(nullptr, WM_APP + 1, std::make_unique<TRefusingArea>(c.refusals, log));
        EXPECT_EQ(tray.Added(), c.addedAtStart);
        const int ticks = tray.Added() ? 0 : TicksUntilDone(tray);
        EXPECT_EQ(ticks, c.ticks);
        EXPECT_EQ(tray.Added(), c.addedAtEnd);
        EXPECT_EQ(Adds(log), 1 + ticks);  // the one at start, then one per tick
    }
}

TEST(TrayRetry, TheIconTakenLateShowsThePictureOfThatMomentAndNothingWentToTheShellBefore) {
    std::vector<TRequest> log;
    TTrayIconWin32 tray(nullptr, WM_APP + 1, std::make_unique<TRefusingArea>(2, log));
    const HICON released = log.at(0).icon;
    tray.SetIconIndex(1);  // keyed while the shell still refuses: nothing to modify yet
    EXPECT_TRUE(tray.RetryTick());
    EXPECT_FALSE(tray.RetryTick());
    ASSERT_EQ(log.size(), 3u);
    for (const TRequest& r : log) EXPECT_EQ(r.message, static_cast<unsigned>(NIM_ADD));
    EXPECT_NE(log.back().icon, released);
    EXPECT_EQ(tray.IconIndex(), 1);
}

TEST(TrayRetry, MinimizingAsksTheShellAgainBeforeHidingIntoTheTray) {
    std::vector<TRequest> log;
    TTrayIconWin32 tray(nullptr, WM_APP + 1, std::make_unique<TRefusingArea>(2, log));
    EXPECT_FALSE(tray.InNotificationArea());  // refused again: the window keeps its button
    EXPECT_TRUE(tray.InNotificationArea());
    EXPECT_TRUE(tray.Added());
    EXPECT_EQ(Adds(log), 3);
    EXPECT_FALSE(tray.RetryTick());  // the timer stops at its next tick
    EXPECT_EQ(Adds(log), 3);
}

int IconSize(HICON icon) {
    ICONINFO info{};
    if (!::GetIconInfo(icon, &info)) return 0;
    BITMAP bitmap{};
    ::GetObjectW(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof bitmap, &bitmap);
    if (info.hbmColor) ::DeleteObject(info.hbmColor);
    if (info.hbmMask) ::DeleteObject(info.hbmMask);
    return bitmap.bmWidth;
}

// Moved to a monitor of another DPI, the icon shows its picture (the keyed one here) at that
// DPI's small-icon size, and the pictures of the DPI before are freed.
TEST(TrayDpi, TheIconIsSetAgainAtEachNewDpisSizeAndTheOldPicturesFreed) {
    std::vector<TRequest> log;
    TTrayIconWin32 tray(nullptr, WM_APP + 1, std::make_unique<TRefusingArea>(0, log));
    tray.SetIconIndex(1);
    for (const int dpi : {192, 120, 144, 96}) {
        SCOPED_TRACE(dpi);
        const HICON before = log.back().icon;
        const size_t requests = log.size();
        tray.SetDpi(dpi);
        ASSERT_EQ(log.size(), requests + 1);
        EXPECT_EQ(log.back().message, static_cast<unsigned>(NIM_MODIFY));
        EXPECT_EQ(IconSize(log.back().icon), MetricForDpi(SM_CXSMICON, dpi));
        EXPECT_EQ(IconSize(before), 0) << "the picture before is still there";
        EXPECT_EQ(tray.IconIndex(), 1);
    }
    EXPECT_NE(MetricForDpi(SM_CXSMICON, 192), MetricForDpi(SM_CXSMICON, 96));
}

// A shell that refuses the icon is told nothing; the add that it takes has the new size.
TEST(TrayDpi, AnIconTheShellRefusedTakesTheNewDpisPictureWhenItIsAdded) {
    std::vector<TRequest> log;
    TTrayIconWin32 tray(nullptr, WM_APP + 1, std::make_unique<TRefusingArea>(1, log));
    tray.SetDpi(192);
    EXPECT_EQ(log.size(), 1u);
    EXPECT_FALSE(tray.RetryTick());
    EXPECT_EQ(log.back().message, static_cast<unsigned>(NIM_ADD));
    EXPECT_EQ(IconSize(log.back().icon), MetricForDpi(SM_CXSMICON, 192));
}

// Records the balloon fields of each request; refuses every add while `refuse` is set.
class TBalloonArea : public INotifyArea {
public:
    struct TBalloon {
        unsigned message, flags, infoFlags;
        std::wstring title, text;
    };
    TBalloonArea(bool& refuse, std::vector<TBalloon>& log) : FRefuse(refuse), FLog(log) {}
    bool Notify(unsigned message, const void* data) override {
        const auto* d = static_cast<const NOTIFYICONDATAW*>(data);
        FLog.push_back({message, d->uFlags, d->dwInfoFlags, d->szInfoTitle, d->szInfo});
        return !(message == NIM_ADD && FRefuse);
    }

private:
    bool& FRefuse;
    std::vector<TBalloon>& FLog;
};

// The transmit time-out's message: a balloon of the icon (information), offered to a shell that
// refused the icon only once the icon is in, and cut to the fields' size.
TEST(TrayBalloon, ABalloonGoesToTheIconOnceTheShellHoldsIt) {
    bool refuse = true;
    std::vector<TBalloonArea::TBalloon> log;
    TTrayIconWin32 tray(nullptr, WM_APP + 1, std::make_unique<TBalloonArea>(refuse, log));
    EXPECT_FALSE(tray.ShowBalloon(L"Brelvia", L"refused"));
    for (const auto& r : log) EXPECT_EQ(r.message, static_cast<unsigned>(NIM_ADD));

    refuse = false;
    log.clear();
    const std::wstring longText(400, L'x');
    EXPECT_TRUE(tray.ShowBalloon(L"Brelvia", longText));
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].message, static_cast<unsigned>(NIM_ADD));  // offered again first
    EXPECT_EQ(log[1].message, static_cast<unsigned>(NIM_MODIFY));
    EXPECT_EQ(log[1].flags, static_cast<unsigned>(NIF_INFO));
    EXPECT_EQ(log[1].infoFlags, static_cast<unsigned>(NIIF_INFO));
    EXPECT_EQ(log[1].title, L"Brelvia");
    EXPECT_EQ(log[1].text, longText.substr(0, 255));

    log.clear();
    EXPECT_TRUE(tray.ShowBalloon(L"Brelvia", L"again"));
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].text, L"again");
}

}  // namespace
}  // namespace brelvia
