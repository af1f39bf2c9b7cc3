// A key state that tells when to ask it again (the Linux backends): a descriptor that turns
// readable when a key or mouse button changed, and a pump that takes in what arrived.
#pragma once

#include "hotkey/keystate.h"

namespace brelvia {

// What a source has for the operator to see in the window, beyond what it says on stderr.
struct TKeySourceNotes {
    // The desktop bound the hot key to no key (or refused to bind it): it does nothing.
    bool noKeyBound = false;
    // The desktop cannot tell a held key from a tap; `releaseElsewhere`: the release is read
    // from another source, else hold to talk toggles at each press.
    bool heldUnknown = false;
    bool releaseElsewhere = false;
    bool operator==(const TKeySourceNotes&) const = default;
};

class IKeySource : public IKeyState {
public:
    // Readable when a key or button went down or up; -1 when this source cannot tell, and must
    // be asked every 150 ms instead.
    virtual int EventFd() const = 0;
    // Takes in what arrived without answering anything (while nobody asks: VOX on, no row).
    virtual void Pump() = 0;
    // Every answer is zero for good: nothing to ask, nothing to wait for.
    virtual bool Blind() const = 0;
    // The key the hot key is now (-1 for none): a source that must ask for its key in advance
    // (the desktop's shortcut portal) asks for this one. The others see every key.
    virtual void Want(int /*vk*/) {}
    // Read again after each Pump: a change of them wakes the descriptor.
    virtual TKeySourceNotes Notes() const { return {}; }
};

}  // namespace brelvia
