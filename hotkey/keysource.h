// A key state that tells when to ask it again (the Linux backends): a descriptor that turns
// readable when a key or mouse button changed, and a pump that takes in what arrived.
#pragma once

#include "hotkey/keystate.h"

namespace brelvia {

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
};

}  // namespace brelvia
