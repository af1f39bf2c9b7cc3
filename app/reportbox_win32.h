// The report box on Windows: a MessageBox over the window while it is on screen, and the whole
// program's while the window is hidden in the tray or minimized.
#pragma once

#include <string>
#include <utility>

#include "app/reportbox.h"

namespace brelvia {

class TReportBoxWin32 : public IReportBox {
public:
    // `title` captions the boxes.
    explicit TReportBoxWin32(std::wstring title) : FTitle(std::move(title)) {}
    // The main window (an HWND).
    void SetWindow(void* window) { FWindow = window; }
    void Show(const std::string& text) override;

private:
    void* FWindow = nullptr;
    std::wstring FTitle;
};

}  // namespace brelvia
