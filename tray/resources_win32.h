// Resource ids shared by app/brelvia.rc, the tray and the Win32 window.
#pragma once

#define BRELVIA_IDI_TRAY0 101  // tray picture 0: released
#define BRELVIA_IDI_TRAY1 102  // tray picture 1: keyed

// The one-line input box (app/inputbox_win32.cpp). Its prompt has the id a message box gives its
// text, so what reads a box's text reads the prompt as well.
#define BRELVIA_IDD_ASKTEXT 201
#define BRELVIA_IDC_ASKTEXT 202
#define BRELVIA_IDC_ASKPROMPT 0xFFFF
