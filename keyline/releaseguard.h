// The release guard: a small process of its own, started by the program, that releases a target
// the kernel does not release by itself (a rigctld radio, a USB sound interface's GPIO pin) when
// the program dies while it is keyed. Before keying such a target the program tells the guard
// how to release it; after a confirmed release it says so. The guard never keys anything.
//
// The channel carries short text lines, one message each, from the program to the guard only:
//   KEYING rigctld <host> <port>      before "T 1" is sent
//   KEYING gpio /dev/hidrawN <pin>    before the report that raises the pin is written
//   RELEASED <the same target>        once the release is confirmed
//   BYE                               the program ends cleanly
// Each kind writes and reads its own words (guardkind_*.h). The guard acts on nothing else: a
// line that is not exactly one of these, about a kind it takes, is ignored.
#pragma once

#include <cstddef>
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
    std::string node;                  // GPIO: the node's name in /dev ("hidraw0")
    int pin = 0;                       // GPIO: 1..8
    bool low = false;                  // GPIO: the pin keys by going low, is released high
    // The same kind (by its word) and the same fields.
    bool operator==(const TGuardTarget& other) const;
    // How reports name it: "rigctld 127.0.0.1:4532", "GPIO 3 of /dev/hidraw0".
    std::string Label() const;
};

enum class TGuardVerb { Keying, Released, Bye };

struct TGuardMessage {
    TGuardVerb verb = TGuardVerb::Bye;
    TGuardTarget target;  // unused for Bye
};

// The longest line either side writes or accepts, line end included.
inline constexpr size_t kGuardMaxLine = 300;

// The line of a message, with its line end; "" when the target cannot be told (no kind, or one
// its kind would not take: a host the guard would not accept, a node outside /dev, a pin or
// port out of range).
std::string GuardLine(const TGuardMessage& message);
// Reads one line (without its line end); false for anything that is not exactly a message
// about a target of one of `kinds`.
bool ParseGuardLine(const TGuardKinds& kinds, const std::string& line, TGuardMessage& message);

// What the keyers tell the guard. Every call returns at once and raises nothing: a guard that
// cannot be told is the guard's own business to report, never a reason to keep a target keyed.
class IReleaseGuard {
public:
    virtual ~IReleaseGuard() = default;
    // Just before the target is keyed: how to release it should the program die.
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
