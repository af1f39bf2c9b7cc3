// Resource ids of the tray pictures, shared by app/brelvia.rc, the tray and the Win32 window.
#pragma once

#define BRELVIA_IDI_TRAY0 101  // tray picture 0: released
#define BRELVIA_IDI_TRAY1 102  // tray picture 1: keyed
