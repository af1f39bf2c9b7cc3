// The accessible face of the window's drop-downs. On Linux Qt names a drop-down by its current
// item and leaves its label to a relation, so a screen reader that reads names finds two
// controls called "ttyUSB0" and "ESC key" and no word of what they choose. Here a drop-down is
// named by its accessible name (its label's text) and describes its current item. The level
// bar and the note that says the transmit state are read as spoken_qt.h tells.
#pragma once

namespace brelvia {

// Makes every drop-down, level bar and spoken note made from now on speak as above; once,
// before the window is built.
void InstallAccessibleControls();

}  // namespace brelvia
