// The tray's submenu of inputs, shared by both front-ends: which input VOX and the level bar
// hear.
#pragma once

#include <string>
#include <vector>

#include "core/messages.h"
#include "voice/wavein.h"

namespace brelvia {

inline constexpr const char* kMicrophoneCaption = msg::kMicrophoneItem;

// One radio item: its caption, the input it chooses (empty: the default input) and whether it
// is the one chosen.
struct TMicItem {
    std::string caption;
    std::string name;
    bool checked;
    bool operator==(const TMicItem&) const = default;
};

// "Default input (NAME)" first, then every input by its description. A chosen input that is
// not there is added at the end, checked, so the menu always shows what is chosen.
std::vector<TMicItem> MicrophoneMenu(const TWaveInDevices& devices, const std::string& chosen);

}  // namespace brelvia
