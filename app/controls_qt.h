// The Qt widgets that show the view elements, behind the mirror's setters: each setter changes
// its widget without letting the widget report the change back as the user's.
#pragma once

#include <QString>
#include <Qt>
#include <array>

#include "app/indicatorname.h"
#include "app/viewmirror.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QWidget;

namespace brelvia {

class TLevelBar;
class TSpokenNote;
class TTrayIcon;

// Where each item of the port selector keeps its port's stable name.
inline constexpr int kStableNameRole = Qt::UserRole + 1;

struct TWidgetsQt {
    QComboBox* cbCommPort_List;
    QCheckBox* cbRTS;
    QCheckBox* cbDTR;
    QComboBox* cbHotKey;
    QCheckBox* cbMinimizeOnStart;
    QCheckBox* cbEnabledVOX;
    QSpinBox* seSensitivity;
    QSpinBox* seDelay_Level;
    TLevelBar* pbMicSignalLevel;
    QPushButton* btnPTT;
    QLabel* OnAIR_Label;
    QLabel* Label3;
    QLabel* Label4;
    TTrayIcon* tray;
};

class TViewControlsQt : public IViewControls {
public:
    // `messageTitle` heads the messages beside the tray icon.
    explicit TViewControlsQt(const TWidgetsQt& widgets, QString messageTitle = {});

    void ShowPorts(const std::vector<std::string>& items,
                   const std::vector<std::string>& ids) override;
    void ShowPortIndex(int index) override;
    void ShowRtsChosen(bool on) override;
    void ShowDtrChosen(bool on) override;
    void ShowHotKeyIndex(int row) override;
    void ShowLearnedKey(const std::string& name) override;
    void ShowMinimizeOnStart(bool on) override;
    void ShowVoxOn(bool on) override;
    void ShowSensitivity(int value) override;
    void ShowDelayLevel(int value) override;
    void ShowMicLevel(int level) override;
    void ShowPttCaption(const std::string& caption) override;
    void ShowIndicatorColor(TColor colour) override;
    void ShowTrayImage(int index) override;
    void ShowHoldToTalk(bool on) override;
    void ShowTxTimeout(int seconds) override;
    void ShowMicrophones(const TWaveInDevices& inputs, const std::string& chosen) override;
    void ShowMicHeard(const std::string& text) override;
    void ShowHotKeyNote(const std::string& text) override;
    void ShowTrayMessage(const std::string& text) override;
    void ShowEnabled(TControl control, bool enabled) override;
    // The RTS and DTR hints for the item at `index`: they say when the lines do not apply.
    void ShowLineTips(int index);

private:
    TWidgetsQt FWidgets;
    QString FMessageTitle;
    // Says each change of the transmit state; the state at the start is read with the window.
    TSpokenNote* FStateNote;
    bool FStateShown = false;
    std::array<QWidget*, static_cast<size_t>(TControl::Count)> FByControl;
};

}  // namespace brelvia
