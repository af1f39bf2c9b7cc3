// What the hot key's source tells the operator: a desktop portal that bound no key, or that
// cannot tell a held key. Said once as each comes, in the tray, and kept in the selector's hint
// while it stands, for an operator who missed the message or has no tray.

#include "app/frmmain.h"
#include "core/messages.h"

namespace brelvia {

void TfrmMain::HotKeyNotes(const TKeySourceNotes& notes) {
    if (notes == FHotKeyNotes) return;
    const char* held =
        notes.releaseElsewhere ? msg::kHotKeyReleaseFromX11 : msg::kHotKeyHoldToggles;
    if (notes.heldUnknown && !FHotKeyNotes.heldUnknown) SayTrayMessage(held);
    if (notes.noKeyBound && !FHotKeyNotes.noKeyBound) SayTrayMessage(msg::kHotKeyNoKeyBound);
    std::string note = notes.noKeyBound ? msg::kHotKeyNoKeyBound : "";
    if (notes.heldUnknown && !notes.releaseElsewhere)
        note += (note.empty() ? "" : "\n") + std::string(held);
    view.hotKeyNote = note;
    FHotKeyNotes = notes;
}

}  // namespace brelvia
