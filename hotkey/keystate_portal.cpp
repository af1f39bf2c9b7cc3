#include "hotkey/keystate_portal.h"

#include <X11/Xlib.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>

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
        OpenFallback("the desktop portal binds keys only, not the \"" + RowName(vk) +
                     "\": mouse buttons are read from the input devices");
    else if (vk >= kEvCodeBase)
        OpenFallback(
            "the desktop portal cannot bind the learned key: it is read from the input "
            "devices");
    Bind();
}

void TKeyStatePortal::OpenFallback(const std::string& why) {
    if (FFallback) return;
    FFallback = FMakeFallback();
    Watch(FEpoll, FFallback->EventFd());
    FSay("hot key: " + why);
}

TKeyPress TKeyStatePortal::TakePress() {
    OpenFallback("a key is learned from the input devices");
    return FFallback->TakePress();
}

void TKeyStatePortal::Bind() {
    const bool key = FWanted >= 0 && !Unbound(FWanted);
    if (FOpen && FBound == FWanted && key) return;
    if (FOpen) {
        FPortal->Close();
        Drop();
    }
    if (!key && FNoKey) {
        FNoKey = false;
        Wake();
    }
    if (!FThere || !FPortal || !key) return;
    FOpen = true;
    FBound = FWanted;
    FPortal->Open({kPortalShortcutId,
                   "Push to talk: keys the transmitter (" + RowName(FWanted) + ")",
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
        FSay("hot key: the desktop portal did not bind the shortcut (refused or cancelled)");
        return;
    }
    FSay("hot key: the desktop portal bound \"" + RowName(FBound) + "\" to " +
         (trigger.empty() ? std::string("no key yet") : trigger));
}

void TKeyStatePortal::OnActivated(const std::string& id, uint64_t at) {
    if (id != kPortalShortcutId || FBound < 0) return;
    FActivatedAt = at;
    if (FDown) return;
    FDown = true;
    FWent = true;
    Wake();
}

void TKeyStatePortal::OnDeactivated(const std::string& id, uint64_t at) {
    if (id != kPortalShortcutId || !FDown) return;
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
    FSay(std::string("hot key: the desktop portal reports each release at its press, so it "
                     "cannot tell a held key: ") +
         (FRelease ? "the release is read from the X server"
                   : "with hold to talk each press toggles"));
    Wake();
    return FRelease != nullptr;
}

void TKeyStatePortal::OnChanged(const std::string& trigger) {
    FNoKey = trigger.empty();
    Wake();
    FSay("hot key: the desktop changed the shortcut: " +
         (trigger.empty() ? std::string("no key") : trigger));
}

void TKeyStatePortal::OnGone() {
    if (!FThere) return;
    FThere = false;
    Drop();
    FSay("hot key: the desktop portal has gone; waiting for it to come back");
}

void TKeyStatePortal::OnBack() {
    if (FThere) return;
    FThere = true;
    FSay("hot key: the desktop portal is back");
    Bind();
}

}  // namespace brelvia
