// The "Station..." dialog on Qt: mirrors a TStationForm's rows in controls, and hands the form
// back on OK once the model finds nothing wrong with it. It never runs a loop of its own: it is
// shown modal to the window and answers through the calls it is given.
#pragma once

#include <QDialog>
#include <functional>
#include <string>
#include <vector>

#include "app/stationedit.h"

class QGridLayout;
class QLineEdit;
class QPushButton;
class QCheckBox;
class QComboBox;

namespace brelvia {

class TStationDialogQt : public QDialog {
public:
    // What is wrong with a form (empty for nothing), and what OK does with one that passed.
    using TCheck = std::function<std::string(const TStationForm&)>;
    using TApply = std::function<void(const TStationForm&)>;

    // `targets`: the port list's items, offered in each row's target box. `title` heads the
    // box that says what is wrong.
    TStationDialogQt(QWidget* window, const TStationForm& form, std::vector<std::string> targets,
                     QString title, TCheck check, TApply apply);

private:
    void ShowRows();
    void AddRowControls(size_t i);
    QComboBox* TargetBox(size_t i);
    QWidget* FootSwitchBox();
    void SetTabOrder();
    void Add();
    void Remove(size_t i);
    void Ok();

    TStationForm FForm;
    std::vector<std::string> FTargets;
    QString FTitle;
    TCheck FCheck;
    TApply FApply;
    QWidget* FRowsArea = nullptr;
    QGridLayout* FGrid = nullptr;
    std::vector<QWidget*> FRowWidgets;  // in their tab order
    QPushButton* FAdd = nullptr;
    QLineEdit* FPttTail = nullptr;
    QCheckBox* FOwn[3] = {};
    std::vector<QWidget*> FFootSwitch;  // port, line, low, power
    QPushButton* FOk = nullptr;
    QPushButton* FCancel = nullptr;
};

}  // namespace brelvia
