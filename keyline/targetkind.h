// A kind of keying target beside the serial ports (a USB sound interface's GPIO, a radio behind
// rigctld): how the port list names its targets, which of them there are now, and the keyer that
// keys them. Each kind is one unit of its own (kind_*.h); a composition root builds the ones its
// platform has and hands them to the window's logic as a plain list.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "keyline/keyer.h"
#include "keyline/target.h"

namespace brelvia {

class ITargetKind {
public:
    virtual ~ITargetKind() = default;
    // Whether a name of the port list is one of this kind's targets.
    virtual bool Names(const std::string& name) const = 0;
    // The target a name of this kind stands for, as its keyer takes it.
    virtual TTarget Parse(const std::string& name) const = 0;
    // Appends this kind's targets as the port list names them: those the system has now, and
    // those of `named` (the targets the operator named) that are of this kind. No lasting names.
    virtual void List(const std::vector<std::string>& named, std::vector<std::string>& items) = 0;
    // The keyer of this kind's targets.
    virtual IKeyer& Keyer() = 0;
    // A keyer of its own, for one more output of this kind keyed with the first.
    virtual std::unique_ptr<IKeyer> NewKeyer() = 0;
};

using TTargetKinds = std::vector<ITargetKind*>;

// Whether `name` is named as a kind's target is ("gpio:hidraw0", "rigctld:host:port": a word and
// a colon first), whether or not the program has that kind. No serial port is named so.
bool NamesAKind(const std::string& name);

// The kind in `kinds` whose target `name` is; null when none is (the name is a serial port's).
ITargetKind* KindOf(const TTargetKinds& kinds, const std::string& name);

}  // namespace brelvia
