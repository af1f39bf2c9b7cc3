// The report box on Qt: a QMessageBox, in the operator's language, over the window while it is
// on screen, and a box of its own while the window is hidden in the tray.
#pragma once

#include <QString>
#include <string>

#include "app/reportbox.h"

class QWidget;

namespace brelvia {

class TReportBoxQt : public IReportBox {
public:
    // `title` captions the boxes.
    TReportBoxQt(QWidget& window, QString title) : FWindow(window), FTitle(std::move(title)) {}
    void Show(const std::string& text) override;
    // Whether the box on top has the keyboard focus: a press of the hot key is then meant for
    // it.
    bool Active() const;

private:
    QWidget& FWindow;
    QString FTitle;
    QWidget* FBox = nullptr;  // the box on top, if any
};

}  // namespace brelvia
