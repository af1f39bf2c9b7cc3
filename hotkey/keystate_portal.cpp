/*
 * Turns the desktop's shortcut signals into key-state answers. Want picks the key and Bind opens a
 * session for it; the On* calls then change the state and write to an eventfd, and
 * GetAsyncKeyState reads that state and uses up the press. Keys the portal cannot bind are
 * answered by the input devices, opened at first need. One epoll descriptor covers the eventfd and
 * the other sources, and it stays readable until Pump has taken in what woke it.
 */
#include "hotkey/keystate_portal.h"

#include <X11/Xlib.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>

#include "core/language.h"
#include "core/messages.h"
#include "hotkey/hotkeys.h"
#include "hotkey/learnkey.h"
#include "hotkey/vkmap_x11.h"

namespace brelvia {

namespace {

// What the portal cannot bind: a mouse button, a key it has no name for.
bool Unbound(int vk) {
    return VkMouseButton(vk) != 0 || vk >= kEvCodeBase;
}

// The selector's text of a key, for what is said about it.
std::string RowName(int vk) {
    for (size_t i = 0; i < HotKeyCodes.size(); ++i)
        if (HotKeyCodes[i] == vk) return HotKeyNames[i];
    return "key " + std::to_string(vk);
}

void Watch(int epoll, int fd) {
    if (epoll < 0 || fd < 0) return;
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.fd = fd;
    epoll_ctl(epoll, EPOLL_CTL_ADD, fd, &ev);
}

}  // namespace

// The first row with a keysym name wins. Rows that hold only with Num Lock off are passed over,
// and a Control row whose keysym is Pause gives "CTRL+Pause".
std::string PortalTrigger(int vk) {
    if (VkMouseButton(vk) != 0) return "";
    for (const TVkKeysym& row : VkKeysyms()) {
        if (row.vk != vk || row.cond == TKeyCond::NumLockOff) continue;
        const char* name = XKeysymToString(row.keysym);
        if (name == nullptr) continue;
        return (row.cond == TKeyCond::Control ? "CTRL+" : "") + std::string(name);
    }
    return "";
}

TKeyStatePortal::TKeyStatePortal(TFallback fallback, TFallback release, TSay say)
    : FMakeFallback(std::move(fallback)),
      FMakeRelease(std::move(release)),
      FSay(std::move(say)),
      FWake(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)),
      FEpoll(epoll_create1(EPOLL_CLOEXEC)) {
    Watch(FEpoll, FWake);
}

TKeyStatePortal::~TKeyStatePortal() {
    // The desktop's side goes first, so that an On* call made while it closes still finds FWake
    // open.
    FPortal.reset();
    for (int fd : {FWake, FEpoll})
        if (fd >= 0) close(fd);
}

void TKeyStatePortal::Attach(std::unique_ptr<IShortcutPortal> portal, bool there) {
    FPortal = std::move(portal);
    FThere = there;
    Bind();
}

int16_t TKeyStatePortal::GetAsyncKeyState(int vk) {
    if (Unbound(vk)) {
        if (!FFallback) return 0;
        return FFallback->GetAsyncKeyState(vk);
    }
    if (vk != FBound) return 0;
    // Where the X server tells the release, the key counts as down until that source reads it as
    // up. FWent is left alone, so a tap that ended before this question still answers 1.
    if (FDown && FRelease && (FRelease->GetAsyncKeyState(vk) & kKeyDownNow) == 0) FDown = false;
    const bool went = FWent;
    FWent = false;
    return static_cast<int16_t>((FDown ? kKeyDownNow : 0) | (went ? 1 : 0));
}

int TKeyStatePortal::EventFd() const {
    return FEpoll;
}

void TKeyStatePortal::Pump() {
    uint64_t count = 0;
    // One read sets the eventfd back to zero however many wakes piled up; it is non-blocking, so a
    // pump without a wake does not hang here.
    [[maybe_unused]] const ssize_t n = read(FWake, &count, sizeof count);
    if (FFallback) FFallback->Pump();
    if (FRelease) FRelease->Pump();
}

TKeySourceNotes TKeyStatePortal::Notes() const {
    return {FNoKey, FHeldUnknown, FRelease != nullptr};
}

void TKeyStatePortal::Want(int vk) {
    if (vk == FWanted) return;
    FWanted = vk;
    if (vk >= 0 && VkMouseButton(vk) != 0)
        OpenFallback(Fill(msg::kKeyPortalButton, {RowName(vk)}));
    else if (vk >= kEvCodeBase)
        OpenFallback(msg::kKeyPortalLearned);
    // A mouse button or a learned kernel code comes here too: Bind then closes the previous key's
    // session and opens none.
    Bind();
}

void TKeyStatePortal::OpenFallback(const std::string& why) {
    if (FFallback) return;
    FFallback = FMakeFallback();
    Watch(FEpoll, FFallback->EventFd());
    FSay(Fill(msg::kKeyLine, {why}));
}

TKeyPress TKeyStatePortal::TakePress() {
    OpenFallback(msg::kKeyLearnedFromDevices);
    return FFallback->TakePress();
}

void TKeyStatePortal::Bind() {
    const bool key = FWanted >= 0 && !Unbound(FWanted);
    if (FOpen && FBound == FWanted && key) return;
    if (FOpen) {
        FPortal->Close();
        Drop();
    }
    // With no key to bind, the notice about the previous shortcut no longer applies; the wake
    // makes the owner read Notes again.
    if (!key && FNoKey) {
        FNoKey = false;
        Wake();
    }
    if (!FThere || !FPortal || !key) return;
    FOpen = true;
    // Set before Open, so that an answer arriving during the call finds its key: OnBound names it,
    // and OnActivated ignores signals while it is -1.
    FBound = FWanted;
    FPortal->Open({kPortalShortcutId, Fill(msg::kPortalShortcut, {RowName(FWanted)}),
                   PortalTrigger(FWanted)});
}

// The session's shortcut is no longer there: a key held through it reads as up from now on,
// which releases a line that hold-to-talk keyed, and nothing it had is left to count.
void TKeyStatePortal::Drop() {
    FOpen = false;
    FBound = -1;
    if (FDown) Wake();
    FDown = false;
    FWent = false;
}

void TKeyStatePortal::Wake() {
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = write(FWake, &one, sizeof one);
}

void TKeyStatePortal::OnBound(bool ok, const std::string& trigger) {
    FNoKey = !ok || trigger.empty();
    Wake();
    if (!ok) {
        FSay(Fill(msg::kKeyLine, {msg::kKeyPortalNotBound}));
        return;
    }
    const std::string key = trigger.empty() ? msg::kKeyNoKeyYet : trigger;
    FSay(Fill(msg::kKeyLine, {Fill(msg::kKeyPortalBound, {RowName(FBound), key})}));
}

void TKeyStatePortal::OnActivated(const std::string& id, uint64_t at) {
    if (id != kPortalShortcutId || FBound < 0) return;
    // Taken even from a repeat while the key is down, so the release is compared with the latest
    // Activated.
    FActivatedAt = at;
    if (FDown) return;
    FDown = true;
    FWent = true;
    Wake();
}

void TKeyStatePortal::OnDeactivated(const std::string& id, uint64_t at) {
    if (id != kPortalShortcutId || !FDown) return;
    // Activated at 5000 and Deactivated at 5000 tell nothing of the release. With the X server to
    // tell it, the key stays down; without it FDown is cleared here, and FWent alone carries the
    // press to the next question.
    if (at == FActivatedAt && HeldUnknown()) return;
    FDown = false;
    Wake();
}

// The desktop reported a release at the moment of the press: found out once, and said. True
// when the X server tells the release instead (it wakes the program when the key comes up).
bool TKeyStatePortal::HeldUnknown() {
    if (FHeldUnknown) return FRelease != nullptr;
    FHeldUnknown = true;
    std::unique_ptr<IKeySource> release = FMakeRelease();
    if (release && !release->Blind() && release->EventFd() >= 0) {
        FRelease = std::move(release);
        Watch(FEpoll, FRelease->EventFd());
    }
    const char* then = FRelease ? msg::kKeyReleaseFromX : msg::kKeyEachPressToggles;
    FSay(Fill(msg::kKeyLine, {Fill(msg::kKeyPortalHeldUnknown, {then})}));
    Wake();
    return FRelease != nullptr;
}

void TKeyStatePortal::OnChanged(const std::string& trigger) {
    FNoKey = trigger.empty();
    Wake();
    const std::string key = trigger.empty() ? msg::kKeyNoKey : trigger;
    FSay(Fill(msg::kKeyLine, {Fill(msg::kKeyPortalChanged, {key})}));
}

void TKeyStatePortal::OnGone() {
    if (!FThere) return;
    FThere = false;
    Drop();
    FSay(Fill(msg::kKeyLine, {msg::kKeyPortalGone}));
}

void TKeyStatePortal::OnBack() {
    if (FThere) return;
    FThere = true;
    FSay(Fill(msg::kKeyLine, {msg::kKeyPortalBack}));
    // FWanted outlived the loss and Drop cleared FOpen, so this asks for the same key in a new
    // session.
    Bind();
}

}  // namespace brelvia
