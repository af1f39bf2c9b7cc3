// The release guard: a small process of its own, started by the program, that releases a target
// the kernel does not release by itself (a rigctld radio, a USB sound interface's GPIO pin), or
// not in the order a sequence of outputs needs (serial ports, which the kernel drops all at once
// at a death), when the program dies while it is keyed. Before keying such a target the program
// tells the guard how to release it; after a confirmed release it says so. The guard never keys
// anything.
//
// The channel carries short text lines, one message each, from the program to the guard only:
//   KEYING rigctld <host> <port>[ tail <ms>]       before "T 1" is sent
//   KEYING gpio /dev/hidrawN <pin>[ tail <ms>]     before the report that raises the pin
//     (on Windows the interface's device path in place of /dev/hidrawN)
//   KEYING serial <name> <lines>[ tail <ms>]       before the lines rise, with the open port
//   RELEASED <the same target, without its tail>   once the release is confirmed
//   BYE                                            the program ends cleanly
// After the program's death the guard releases the targets in the reverse order of their
// keyings: the last one at once, and each one before it `tail` ms (0 when the line has none,
// at most kGuardMaxTailMs) after the one keyed after it was released, as the program's own
// sequence of outputs does. A serial keying hands the guard a duplicate of the open port (its
// descriptor over the socket on POSIX, a handle duplicated into the guard on Windows), so that
// the last close, and with it the kernel's drop of the lines, is the guard's. Each kind writes
// and reads its own words (guardkind_*.h). The guard acts on nothing else: a line that is not
// exactly one of these, about a kind it takes, is ignored.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace brelvia {

// A kind of target the guard can release (guardkind.h).
class IGuardKind;
// The kinds a guard takes, or a program tells.
using TGuardKinds = std::vector<const IGuardKind*>;

struct TGuardTarget {
    const IGuardKind* kind = nullptr;  // as guardkind_*.h make them: RigctldGuardTarget...
    std::string host;                  // rigctld: a host name or address, without brackets
    int port = 0;                      // rigctld: 1..65535
    // GPIO: the node's name in /dev ("hidraw0"), or on Windows the interface's device path;
    // serial: the port's name.
    std::string node;
    int pin = 0;       // GPIO: 1..8
    bool low = false;  // GPIO: the pin keys by going low, is released high
    // Serial: the lines that key it, each high or (`...Low`) low while keyed; at least one.
    bool rts = false, rtsLow = false, dtr = false, dtrLow = false;
    // Serial: the open port (a descriptor, or a Windows handle) in the process that holds it;
    // -1 for none. It travels beside the line, never in it.
    intptr_t handle = -1;
    // How long to wait, after the target keyed after this one has been released, before
    // releasing this one: 0..kGuardMaxTailMs.
    int tailMs = 0;
    // The same kind (by its word) and the same address: neither the tail nor the handle counts.
    bool operator==(const TGuardTarget& other) const;
    // How reports name it: "rigctld 127.0.0.1:4532", "GPIO 3 of /dev/hidraw0".
    std::string Label() const;
};

// `target` with the tail it waits in the guard's order.
inline TGuardTarget WithTail(TGuardTarget target, int tailMs) {
    target.tailMs = tailMs;
    return target;
}

enum class TGuardVerb { Keying, Released, Bye };

struct TGuardMessage {
    TGuardVerb verb = TGuardVerb::Bye;
    TGuardTarget target;  // unused for Bye
};

// The longest line either side writes or accepts, line end included.
inline constexpr size_t kGuardMaxLine = 300;
// The longest tail a keying may carry.
inline constexpr int kGuardMaxTailMs = 5000;

// The line of a message, with its line end; "" when the target cannot be told (no kind, or one
// its kind would not take: a host the guard would not accept, a node outside /dev, a pin or
// port out of range, a tail out of range). A keying carries the tail when it is not 0.
std::string GuardLine(const TGuardMessage& message);
// Reads one line (without its line end); false for anything that is not exactly a message
// about a target of one of `kinds`.
bool ParseGuardLine(const TGuardKinds& kinds, const std::string& line, TGuardMessage& message);

// What the keyers tell the guard. Every call returns at once and raises nothing: a guard that
// cannot be told is the guard's own business to report, never a reason to keep a target keyed.
class IReleaseGuard {
public:
    virtual ~IReleaseGuard() = default;
    // Just before the target is keyed: how to release it should the program die, and when in
    // the order of the targets keyed (its tail). A serial target carries its open port's
    // handle, which must stay open until Released.
    virtual void Keying(const TGuardTarget& target) = 0;
    // The target's release was confirmed (or it has gone, and its keying with it).
    virtual void Released(const TGuardTarget& target) = 0;
    // The window's watch, at each of its ticks while the line is keyed; never waits (while the
    // guard is being told something on another thread, the next tick looks). A guard that has
    // died while a target is keyed is replaced at once, and told what is keyed now. Unlike the
    // calls above it raises, for the operator: once, when no guard can be started while a
    // target is keyed, and not again until a guard has run since.
    virtual void Check() = 0;
};

// Where there is no guard (a platform without one, tests of other things): nothing is told.
class TNoReleaseGuard : public IReleaseGuard {
public:
    void Keying(const TGuardTarget&) override {}
    void Released(const TGuardTarget&) override {}
    void Check() override {}
};

}  // namespace brelvia
