// A kind of target the release guard can release (a radio behind rigctld, a GPIO pin): its word
// in the guard's lines, how it reads and writes the words after that one, how reports name it,
// and how the guard releases it once the program has gone. Each kind is a unit of its own
// (guardkind_*.h); each guard process lists the kinds it takes, and a line naming any other is
// no message. A kind holds nothing: what a release needs comes with the call.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "keyline/commapi.h"
#include "keyline/hidapi.h"
#include "keyline/netapi.h"
#include "keyline/releaseguard.h"

namespace brelvia {

// The guard's own system services, for its releases.
struct TGuardServices {
    INetApi& net;
    IHidApi& hid;
    ICommApi& comm;  // serial ports handed to the guard, and any handle it lets go of
};

// Failed is tried again; Abandoned is not (nothing is left to try it with), and is reported.
enum class TGuardOutcome { Released, Gone, Failed, Abandoned };

class IGuardKind {
public:
    // The word after the verb: "rigctld", "gpio".
    virtual std::string_view Word() const = 0;
    // Reads the words after this kind's word into `target`'s fields; false unless they name a
    // target exactly as Write writes it, and one that Valid takes.
    virtual bool Parse(const std::vector<std::string_view>& words, TGuardTarget& target) const = 0;
    // Whether the guard would take `target`: nothing a shell, a path or another word of the
    // line could read differently, every number in its range.
    virtual bool Valid(const TGuardTarget& target) const = 0;
    // The words after this kind's word, for a target that Valid takes.
    virtual std::string Write(const TGuardTarget& target) const = 0;
    // How reports name it: "rigctld 127.0.0.1:4532", "GPIO 3 of /dev/hidraw0".
    virtual std::string Label(const TGuardTarget& target) const = 0;
    // Releases it after the program's death; `why` says why not when Failed or Abandoned.
    virtual TGuardOutcome Release(const TGuardTarget& target, const TGuardServices& services,
                                  std::string& why) const = 0;
    // Whether a keying of this kind comes with the open target's handle (target.handle).
    virtual bool Handed() const { return false; }
    // A keying was taken: checks what came with it; false (with `why`) when it cannot be
    // guarded, and the guard lets go of the handle.
    virtual bool Hold(const TGuardTarget&, const TGuardServices&, std::string&) const {
        return true;
    }
    // The program has released it: lets go of what came with its keying, at once.
    virtual void LetGo(const TGuardTarget&, const TGuardServices&) const {}

protected:
    ~IGuardKind() = default;
};

// The kind in `kinds` whose word is `word`; null when none is.
const IGuardKind* GuardKindOf(const TGuardKinds& kinds, std::string_view word);

// A decimal number without sign or leading zero, within [min, max].
bool ParseGuardNumber(std::string_view text, int min, int max, int& out);

// Text from the outside, as a report may quote it: printable ASCII, at most 60 characters.
std::string QuotedForReport(const std::string& text);

}  // namespace brelvia
