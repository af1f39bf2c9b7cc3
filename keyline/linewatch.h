// The watch of a foot switch's status line: a thread of its own waits for the line's changes
// (the system tells of them; nothing polls the line) and hands each, debounced, to the sink the
// front-end gave it, on that thread. The port is opened for reading only: a watch never keys.
#pragma once

#include <functional>

#include "keyline/footswitch.h"

namespace brelvia {

enum class TLineEvent { Pressed, Released, Gone, Back };

// Called on the watch's thread: the front-end posts each event to the window's thread. `run` is
// the number Start gave the watch that saw it.
using TLineSink = std::function<void(TLineEvent, unsigned run)>;

class ILineWatch {
public:
    virtual ~ILineWatch() = default;
    // Watches `setup`'s line on its target (a serial port, as the port list names it), from now
    // on, after any watch before. `keys`: the port keys too, so its RTS and DTR are left as the
    // keying sets them
    // (`power` is not applied). A port that is not there is Gone, once, then looked for again;
    // Back once it is there. Returns this watch's number, which each of its events carries: an
    // event of an earlier watch, still on its way to the window, is told apart and left.
    virtual unsigned Start(const TFootSwitchSpec& setup, bool keys) = 0;
    virtual void Stop() = 0;
    // The keying is about to open the watched port: the watch must not stand in its way.
    virtual void LetKeyingOpen() {}
    // Whether a port that keys can be watched as well; where it cannot (a system that lets
    // one handle at a time open a port), Start watches nothing on it.
    virtual bool WatchesKeyingPort() const { return true; }
};

}  // namespace brelvia
