// Key state from the desktop's GlobalShortcuts portal: the desktop binds one shortcut for the
// hot key's row and tells when it goes down (Activated) and up (Deactivated). No keyboard is
// read, so no access to the input devices is needed. The portal binds keys only: a mouse-button
// row, a learned key without a virtual key and learning itself are read from the input devices
// instead (said once).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "hotkey/keysource.h"

namespace brelvia {

// The shortcut the program asks the desktop for.
struct TPortalShortcut {
    std::string id;           // "push-to-talk"
    std::string description;  // shown by the desktop
    std::string trigger;      // preferred trigger, "CTRL+Pause", "Escape"; empty for none
};

inline constexpr const char* kPortalShortcutId = "push-to-talk";

// The desktop's side (QtDBus in the program, a double in the tests). Answers come back through
// TKeyStatePortal's On* calls.
class IShortcutPortal {
public:
    virtual ~IShortcutPortal() = default;
    // Creates a session and binds the one shortcut in it.
    virtual void Open(const TPortalShortcut& shortcut) = 0;
    // Ends the session (a session binds once: another row needs a new one).
    virtual void Close() = 0;
};

class TKeyStatePortal : public IKeySource {
public:
    using TFallback = std::function<std::unique_ptr<IKeySource>()>;
    using TSay = std::function<void(const std::string&)>;
    // `fallback` opens the input devices for a mouse-button row; `release` the X server's key
    // state, from which a key's release is read where the desktop cannot tell it; `say` writes
    // a line on stderr.
    TKeyStatePortal(TFallback fallback, TFallback release, TSay say);
    ~TKeyStatePortal() override;
    void Attach(std::unique_ptr<IShortcutPortal> portal, bool there);

    int16_t GetAsyncKeyState(int vk) override;
    // Readable when the shortcut went down or up, the portal went or came, or the input devices
    // of a mouse-button row have something.
    int EventFd() const override;
    void Pump() override;
    bool Blind() const override { return false; }
    void Want(int vk) override;
    // Only Activated after Deactivated is a press: a desktop that repeats Activated while the
    // key is held makes no new one (and the input devices of a mouse-button row count fresh
    // presses only as well).
    bool FreshPressesOnly() const override { return true; }
    bool TellsHeld() const override { return !FHeldUnknown || FRelease; }
    TKeySourceNotes Notes() const override;
    // From the input devices, opened at the first call: the portal tells of its one shortcut.
    TKeyPress TakePress() override;

    // From the desktop's side.
    void OnBound(bool ok, const std::string& trigger);
    // `at`: the signal's timestamp (ms). A Deactivated at the very moment of its Activated (as
    // kglobalaccel sends on X11, however long the key is held) tells nothing of the release.
    void OnActivated(const std::string& id, uint64_t at);
    void OnDeactivated(const std::string& id, uint64_t at);
    void OnChanged(const std::string& trigger);
    void OnGone();
    void OnBack();

private:
    void Bind();
    void Wake();
    void Drop();
    bool HeldUnknown();
    void OpenFallback(const std::string& why);

    TFallback FMakeFallback;
    TFallback FMakeRelease;
    TSay FSay;
    std::unique_ptr<IShortcutPortal> FPortal;
    std::unique_ptr<IKeySource> FFallback;  // made at the first mouse-button row, said once
    int FWake = -1;                         // eventfd: a change of the shortcut's state
    int FEpoll = -1;                        // the wake and the fallback's descriptor
    bool FThere = false;
    bool FOpen = false;  // a session is asked for or bound
    int FWanted = -1;
    int FBound = -1;  // the row's key the open session is for
    bool FDown = false;
    bool FWent = false;
    uint64_t FActivatedAt = 0;
    bool FNoKey = false;  // the desktop bound the row's shortcut to no key
    // The desktop reports releases at the press; the X server's key state tells them instead,
    // where it can wake the program at a release (else none: hold to talk toggles).
    bool FHeldUnknown = false;
    std::unique_ptr<IKeySource> FRelease;
};

// The preferred trigger of a key in the shortcut notation desktops take ("CTRL+Pause", "F12",
// "KP_1"); empty for a mouse button or a key without one.
std::string PortalTrigger(int vk);

}  // namespace brelvia
