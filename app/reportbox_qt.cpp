/*
 * Shows error reports in modal loops and remembers the topmost box, so that the keyboard focus can
 * be tested against it.
 */
#include "app/reportbox_qt.h"

#include <QMessageBox>
#include <utility>

#include "app/language_qt.h"

namespace brelvia {

void TReportBoxQt::Show(const std::string& text) {
    QMessageBox box(QMessageBox::Critical, FTitle, TranslatedReport(text), QMessageBox::Ok,
                    FWindow.isVisible() ? &FWindow : nullptr);
    // Another report can open while exec runs; closing it makes the covered box current again.
    QWidget* under = std::exchange(FBox, &box);
    box.exec();
    FBox = under;
}

bool TReportBoxQt::Active() const {
    return FBox && FBox->isActiveWindow();
}

}  // namespace brelvia
