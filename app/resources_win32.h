// Resource names shared by brelvia.rc and the Win32 front-end.
#pragma once

#define BRELVIA_IDI_TRAY0 101  // tray picture 0: released
#define BRELVIA_IDI_TRAY1 102  // tray picture 1: keyed
