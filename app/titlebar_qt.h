// The window's own title bar, for a Wayland compositor that leaves the decorations to the
// program (weston does): Qt's stand-in there cuts the caption short on this narrow window and
// offers maximize on a window whose size is fixed. The bar shows the whole caption with a
// minimize and a close button, and moves the window when dragged. Where the compositor draws
// the decorations itself (it offers xdg-decoration), Qt asks it to, and the bar is not used.
#pragma once

class QWidget;

namespace brelvia {

// On Wayland only: when Qt would draw the decorations of `window` (a created, fixed-size
// window not shown yet), the window goes frameless with the bar on top instead, its controls
// moved down by the bar's height. True when the bar is used.
bool UseOwnTitleBar(QWidget* window);

}  // namespace brelvia
