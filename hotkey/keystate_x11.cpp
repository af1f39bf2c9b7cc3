#include "hotkey/keystate_x11.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/keysym.h>

#include <array>
#include <utility>
#include <vector>

#include "hotkey/learnkey.h"
#include "hotkey/vkmap_x11.h"

namespace brelvia {

namespace {

constexpr int kVkCount = 256;
constexpr int16_t kDownNow = static_cast<int16_t>(0x8000);
constexpr int16_t kWentDown = 1;
// XKB keycodes are the kernel's key codes plus 8.
constexpr int kKeycodeOffset = 8;

struct TKeyRef {
    KeyCode code;
    TKeyCond cond;
};

bool IsSet(const char keymap[32], KeyCode code) {
    return (static_cast<unsigned char>(keymap[code / 8]) >> (code % 8)) & 1;
}

}  // namespace

// "Down now" is asked of the server at each query; "went down since the previous question" comes
// from XInput2 raw press events, which every client may select on the root window without
// grabbing anything, so the press still reaches the focused program.
struct TKeyStateX11::Impl {
    Display* dpy = nullptr;
    int xiOpcode = -1;
    unsigned numLockMask = 0;
    std::array<std::vector<TKeyRef>, kVkCount> keys;
    // Bit i: a press of keys[vk][i] (or of the mouse button, bit 0) arrived since the last query.
    std::array<uint32_t, kVkCount> latched{};
    std::array<unsigned char, 32> pointerMap{};
    int pointerButtons = 0;
    unsigned mods = 0;  // modifier state at the current query, read only when a key needs it
    // Presses by keycode, for a learned key; the first press since the last TakePress: its
    // keycode, or minus the virtual key of a mouse button (looked up only when taken: no
    // round trip at every press).
    std::array<bool, 256> latchedCodes{};
    int firstPress = 0;

    Impl() {
        dpy = XOpenDisplay(nullptr);
        if (!dpy) return;
        LoadKeyboardMapping();
        LoadPointerMapping();
        SelectRawPresses();
    }
    ~Impl() {
        if (dpy) XCloseDisplay(dpy);
    }

    void LoadKeyboardMapping() {
        for (auto& k : keys) k.clear();
        int minCode = 0, maxCode = 0, perCode = 0;
        XDisplayKeycodes(dpy, &minCode, &maxCode);
        const int count = maxCode - minCode + 1;
        KeySym* syms = XGetKeyboardMapping(dpy, static_cast<KeyCode>(minCode), count, &perCode);
        if (!syms) return;
        for (int i = 0; i < count; ++i)
            for (int col = 0; col < perCode; ++col)
                AddKeysym(syms[i * perCode + col], static_cast<KeyCode>(minCode + i));
        XFree(syms);
        AddKeyNames();
        numLockMask = XkbKeysymToModifiers(dpy, XK_Num_Lock);
    }

    // Every keycode that carries a keysym of a virtual key counts for it, in any group or level:
    // the same physical key then answers whatever the active layout.
    void AddKeysym(KeySym sym, KeyCode code) {
        if (sym == NoSymbol) return;
        for (const TVkKeysym& row : VkKeysyms())
            if (row.keysym == sym) AddKey(row.vk, code, row.cond);
    }

    // The keyboard's own names of its keys: the kernel's F13 to F24 arrive as <FK13> .. <FK24>,
    // which the usual layouts give media keysyms (XF86Tools, XF86Launch5, ...) or none at all.
    void AddKeyNames() {
        XkbDescPtr desc = XkbGetMap(dpy, 0, XkbUseCoreKbd);
        if (!desc) return;
        if (XkbGetNames(dpy, XkbKeyNamesMask, desc) == Success && desc->names && desc->names->keys)
            for (int code = desc->min_key_code; code <= desc->max_key_code; ++code) {
                const int vk = VkOfKeyName(desc->names->keys[code].name);
                if (vk) AddKey(vk, static_cast<KeyCode>(code), TKeyCond::Plain);
            }
        XkbFreeKeyboard(desc, 0, True);
    }

    void AddKey(int vk, KeyCode code, TKeyCond cond) {
        auto& refs = keys[static_cast<size_t>(vk)];
        bool known = false;
        for (const TKeyRef& r : refs) known = known || (r.code == code && r.cond == cond);
        if (!known && refs.size() < 32) refs.push_back({code, cond});
    }

    void LoadPointerMapping() {
        pointerButtons =
            XGetPointerMapping(dpy, pointerMap.data(), static_cast<int>(pointerMap.size()));
    }

    void SelectRawPresses() {
        int event = 0, error = 0;
        if (!XQueryExtension(dpy, "XInputExtension", &xiOpcode, &event, &error)) {
            xiOpcode = -1;
            return;
        }
        // Raw events reach a client that does not grab only from XI 2.1 on.
        int major = 2, minor = 2;
        if (XIQueryVersion(dpy, &major, &minor) != Success || (major == 2 && minor < 1)) {
            xiOpcode = -1;
            return;
        }
        std::array<unsigned char, XIMaskLen(XI_LASTEVENT)> bits{};
        // Releases only wake the owner: a key that comes up is asked about at once.
        XISetMask(bits.data(), XI_RawKeyPress);
        XISetMask(bits.data(), XI_RawKeyRelease);
        XISetMask(bits.data(), XI_RawButtonPress);
        XISetMask(bits.data(), XI_RawButtonRelease);
        XIEventMask mask{XIAllMasterDevices, static_cast<int>(bits.size()), bits.data()};
        XISelectEvents(dpy, DefaultRootWindow(dpy), &mask, 1);
        XFlush(dpy);
    }

    // Reads what arrived without waiting.
    void Drain() {
        while (XPending(dpy) > 0) {
            XEvent ev;
            XNextEvent(dpy, &ev);
            if (ev.type == MappingNotify) {
                OnMappingChange(ev.xmapping);
            } else if (ev.type == GenericEvent && ev.xcookie.extension == xiOpcode &&
                       XGetEventData(dpy, &ev.xcookie)) {
                const auto* raw = static_cast<const XIRawEvent*>(ev.xcookie.data);
                if (ev.xcookie.evtype == XI_RawKeyPress) OnKeyPress(raw->detail);
                if (ev.xcookie.evtype == XI_RawButtonPress) OnButtonPress(raw->detail);
                XFreeEventData(dpy, &ev.xcookie);
            }
        }
    }

    void OnMappingChange(XMappingEvent& ev) {
        XRefreshKeyboardMapping(&ev);
        if (ev.request == MappingPointer)
            LoadPointerMapping();
        else
            LoadKeyboardMapping();
    }

    void OnKeyPress(int code) {
        for (size_t vk = 0; vk < keys.size(); ++vk)
            for (size_t i = 0; i < keys[vk].size(); ++i)
                if (keys[vk][i].code == code) latched[vk] |= 1u << i;
        if (code < 0 || code >= static_cast<int>(latchedCodes.size())) return;
        latchedCodes[static_cast<size_t>(code)] = true;
        if (!firstPress) firstPress = code;
    }

    // The virtual key of the first row of the table the key stands for now, else its kernel
    // code; named by its keysym.
    TKeyPress PressOf(int code) {
        TKeyPress p;
        mods = CurrentMods();
        int best = -1;
        for (size_t vk = 0; vk < keys.size(); ++vk)
            for (const TKeyRef& r : keys[vk]) {
                const int row =
                    r.code == code && Holds(r.cond) ? HotKeyRowOf(static_cast<int>(vk)) : -1;
                if (row >= 0 && (best < 0 || row < best)) best = row;
            }
        p.code = best >= 0 ? HotKeyCodes[static_cast<size_t>(best)]
                           : kEvCodeBase + code - kKeycodeOffset;
        const KeySym sym = XkbKeycodeToKeysym(dpy, static_cast<KeyCode>(code), 0, 0);
        const char* name = sym == NoSymbol ? nullptr : XKeysymToString(sym);
        p.name = name ? name : "";
        return p;
    }

    // Raw events carry the physical button, before the pointer map. Buttons 4 to 7 are the
    // wheel's turns, never a press to learn.
    void OnButtonPress(int button) {
        for (int vk : {0x01, 0x02, 0x04, 0x05, 0x06})
            if (VkMouseButton(vk) == button) {
                latched[vk] |= 1;
                if (!firstPress) firstPress = -vk;
            }
    }

    // A learned key without a virtual key, by its kernel code.
    int16_t QueryCode(int code) {
        const int keycode = code + kKeycodeOffset;
        if (keycode >= static_cast<int>(latchedCodes.size())) return 0;
        Drain();
        char keymap[32];
        XQueryKeymap(dpy, keymap);
        Drain();
        const bool went = std::exchange(latchedCodes[static_cast<size_t>(keycode)], false);
        const bool down = IsSet(keymap, static_cast<KeyCode>(keycode));
        return static_cast<int16_t>((down ? kDownNow : 0) | (went ? kWentDown : 0));
    }

    int16_t Query(int vk) {
        if (dpy && vk >= kEvCodeBase) return QueryCode(vk - kEvCodeBase);
        if (!dpy || vk < 0 || vk >= kVkCount) return 0;
        Drain();  // a changed keyboard or pointer map first
        const int button = VkMouseButton(vk);
        const int16_t now = button ? MouseDown(button) : KeyDown(vk);
        // The state question was a round trip: every press the server saw before answering has
        // reached us by now, so a tap just before the question is never missed.
        Drain();
        const uint32_t went = latched[vk];
        latched[vk] = 0;
        if (button) return static_cast<int16_t>(now | (went ? kWentDown : 0));
        return static_cast<int16_t>(now | (WentDown(vk, went) ? kWentDown : 0));
    }

    int16_t MouseDown(int physical) {
        Window root, child;
        int rx, ry, wx, wy;
        unsigned mask = 0;
        XQueryPointer(dpy, DefaultRootWindow(dpy), &root, &child, &rx, &ry, &wx, &wy, &mask);
        // The mask tells logical buttons: look up where the physical one is mapped to.
        const int logical = physical <= pointerButtons ? pointerMap[physical - 1] : physical;
        if (logical > 5) return ExtraButtonDown(logical);
        const bool down = logical >= 1 && (mask & (Button1Mask << (logical - 1)));
        return down ? kDownNow : 0;
    }

    // The core protocol's mask stops at button 5; the side buttons are asked of the client's
    // master pointer, whose button mask has every button.
    int16_t ExtraButtonDown(int logical) {
        int pointer = 0;
        if (xiOpcode < 0 || !XIGetClientPointer(dpy, 0, &pointer)) return 0;
        Window root, child;
        double rx, ry, wx, wy;
        XIButtonState buttons{};
        XIModifierState modifiers{};
        XIGroupState group{};
        if (!XIQueryPointer(dpy, pointer, DefaultRootWindow(dpy), &root, &child, &rx, &ry, &wx, &wy,
                            &buttons, &modifiers, &group))
            return 0;
        const bool down = logical < buttons.mask_len * 8 && XIMaskIsSet(buttons.mask, logical);
        XFree(buttons.mask);
        return down ? kDownNow : 0;
    }

    int16_t KeyDown(int vk) {
        const auto& refs = keys[vk];
        if (refs.empty()) return 0;
        char keymap[32];
        XQueryKeymap(dpy, keymap);
        mods = NeedsMods(refs) ? CurrentMods() : 0;
        for (const TKeyRef& r : refs)
            if (Holds(r.cond) && IsSet(keymap, r.code)) return kDownNow;
        return 0;
    }

    // A press counts when its key's condition holds now (Num Lock, Control): raw events carry
    // no modifier state of their own.
    bool WentDown(int vk, uint32_t went) const {
        const auto& refs = keys[vk];
        for (size_t i = 0; i < refs.size(); ++i)
            if (((went >> i) & 1) && Holds(refs[i].cond)) return true;
        return false;
    }

    static bool NeedsMods(const std::vector<TKeyRef>& refs) {
        for (const TKeyRef& r : refs)
            if (r.cond != TKeyCond::Plain) return true;
        return false;
    }

    unsigned CurrentMods() {
        XkbStateRec state{};
        XkbGetState(dpy, XkbUseCoreKbd, &state);
        return state.mods;
    }

    bool Holds(TKeyCond cond) const {
        switch (cond) {
            case TKeyCond::Plain:
                return true;
            case TKeyCond::NumLockOn:
                return numLockMask && (mods & numLockMask);
            case TKeyCond::NumLockOff:
                return !(numLockMask && (mods & numLockMask));
            case TKeyCond::Control:
                return mods & ControlMask;
        }
        return false;
    }
};

TKeyStateX11::TKeyStateX11() : FImpl(std::make_unique<Impl>()) {}
TKeyStateX11::~TKeyStateX11() = default;

int16_t TKeyStateX11::GetAsyncKeyState(int vk) {
    return FImpl->Query(vk);
}

int TKeyStateX11::ConnectionFd() const {
    return FImpl->dpy ? ConnectionNumber(FImpl->dpy) : -1;
}

void TKeyStateX11::Pump() {
    if (FImpl->dpy) FImpl->Drain();
}

TKeyPress TKeyStateX11::TakePress() {
    if (!FImpl->dpy) return {};
    FImpl->Drain();
    const int first = std::exchange(FImpl->firstPress, 0);
    if (first < 0) return {-first, ""};
    return first ? FImpl->PressOf(first) : TKeyPress{};
}

int TKeyStateX11::EventFd() const {
    return FImpl->xiOpcode >= 0 ? ConnectionFd() : -1;
}

bool TKeyStateX11::Blind() const {
    return FImpl->dpy == nullptr;
}

}  // namespace brelvia
