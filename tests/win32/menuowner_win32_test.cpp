// The owner of the tray menu: the program's window while it is on screen; a one-pixel window in
// the foreground while it is hidden in the tray (a hidden window cannot hold the foreground, and
// the menu would see no key), gone with the menu and never given a taskbar button.
#include "tray/menuowner_win32.h"

#include <windows.h>
#include <gtest/gtest.h>

namespace brelvia {
namespace {

HWND MainWindow() {
    return ::CreateWindowExW(0, L"STATIC", L"menu owner test", WS_OVERLAPPEDWINDOW, 10, 10, 200,
                             100, nullptr, nullptr, ::GetModuleHandleW(nullptr), nullptr);
}

TEST(MenuOwner, TheWindowOnScreenOwnsTheMenuAndAStandInTakesAHiddenOnesPlace) {
    struct {
        const char* name;
        int show;
        bool standsIn;
    } const cases[] = {
        {"on screen", SW_SHOWNORMAL, false},
        {"hidden in the tray", SW_HIDE, true},
        {"minimized", SW_SHOWMINNOACTIVE, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HWND main = MainWindow();
        ASSERT_NE(main, nullptr);
        ::ShowWindow(main, c.show);
        HWND standIn = nullptr;
        {
            const TMenuOwnerWin32 owner(main, 50, 60);
            HWND window = static_cast<HWND>(owner.Window());
            EXPECT_EQ(owner.StandsIn(), c.standsIn);
            EXPECT_EQ(window == main, !c.standsIn);
            EXPECT_TRUE(::IsWindowVisible(window));
            EXPECT_EQ(::GetForegroundWindow(), window);
            if (c.standsIn) {
                standIn = window;
                EXPECT_TRUE(::GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_TOOLWINDOW);
                RECT r{};
                ::GetWindowRect(window, &r);
                EXPECT_EQ(r.left, 50);
                EXPECT_EQ(r.top, 60);
                EXPECT_EQ(r.right - r.left, 1);
            }
        }
        if (standIn) {
            EXPECT_FALSE(::IsWindow(standIn));
        }
        MSG msg;
        EXPECT_TRUE(::PeekMessageW(&msg, main, WM_NULL, WM_NULL, PM_REMOVE))
            << "no WM_NULL after the menu";
        ::DestroyWindow(main);
    }
}

}  // namespace
}  // namespace brelvia
