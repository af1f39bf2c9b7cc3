// The accessible face of the window's drop-downs. On Linux Qt names a drop-down by its current
// item and leaves its label to a relation, so a screen reader that reads names finds two
// controls called "ttyUSB0" and "ESC key" and no word of what they choose. Here a drop-down is
// named by its accessible name (its label's text) and describes its current item.
#pragma once

namespace brelvia {

// Makes every drop-down made from now on speak as above; once, before the window is built.
void InstallAccessibleDropDowns();

}  // namespace brelvia
