#include "hotkey/keystate_win32.h"

#include <windows.h>

#include <string>

namespace brelvia {

namespace {

constexpr USHORT kGenericDesktop = 0x01;  // HID usage page
constexpr USHORT kMouse = 0x02, kKeyboard = 0x06;

// The keyboard layout's name of a key ("Q", "Num *"); a report without a make code (a key sent
// by a program) is named by the scan code of its virtual key.
std::string KeyName(int vk, uint16_t makeCode, bool e0) {
    UINT scan = makeCode ? makeCode : ::MapVirtualKeyW(static_cast<UINT>(vk), MAPVK_VK_TO_VSC);
    if (scan == 0) return "";
    const LONG lParam = static_cast<LONG>((scan << 16) | (e0 ? 1u << 24 : 0u));
    wchar_t name[64] = {};
    const int n = ::GetKeyNameTextW(lParam, name, 64);
    if (n <= 0) return "";
    char text[256] = {};
    const int bytes =
        ::WideCharToMultiByte(CP_UTF8, 0, name, n, text, sizeof text, nullptr, nullptr);
    return std::string(text, static_cast<size_t>(bytes > 0 ? bytes : 0));
}

}  // namespace

bool TKeyStateWin32::Listen(void* window) {
    FRaw.SetNamer(&KeyName);
    RAWINPUTDEVICE devices[2] = {};
    for (RAWINPUTDEVICE& d : devices) {
        d.usUsagePage = kGenericDesktop;
        d.dwFlags = RIDEV_INPUTSINK;
        d.hwndTarget = static_cast<HWND>(window);
    }
    devices[0].usUsage = kKeyboard;
    devices[1].usUsage = kMouse;
    FListening = ::RegisterRawInputDevices(devices, 2, sizeof(RAWINPUTDEVICE)) != FALSE;
    return FListening;
}

bool TKeyStateWin32::Input(intptr_t handle) {
    RAWINPUT input{};
    UINT size = sizeof input;
    // A report larger than RAWINPUT (a HID device's) is none of the two kinds asked for.
    if (::GetRawInputData(reinterpret_cast<HRAWINPUT>(handle), RID_INPUT, &input, &size,
                          sizeof(RAWINPUTHEADER)) == static_cast<UINT>(-1))
        return false;
    if (input.header.dwType == RIM_TYPEKEYBOARD) {
        const RAWKEYBOARD& k = input.data.keyboard;
        return FRaw.Keyboard({k.MakeCode, k.Flags, k.VKey});
    }
    if (input.header.dwType == RIM_TYPEMOUSE) return FRaw.Mouse(input.data.mouse.usButtonFlags);
    return false;
}

int16_t TKeyStateWin32::GetAsyncKeyState(int vk) {
    return FListening ? FRaw.GetAsyncKeyState(vk) : ::GetAsyncKeyState(vk);
}

}  // namespace brelvia
