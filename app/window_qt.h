// The Qt front-end of the main window: builds the controls of the stored layout, forwards their
// events to TfrmMain's handlers, and mirrors the view elements back after every event.
#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>

#include "app/buttonkeys.h"
#include "app/frmmain.h"
#include "app/host.h"
#include "app/poster_qt.h"
#include "app/reportbox_qt.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTimer;

namespace brelvia {

class TLevelBar;
class TStationDialogQt;
class TTrayIcon;
class TViewControlsQt;
class TViewMirror;

// The Linux services of the main window, in the order they must exist.
struct TPlatform;

class TMainWindow : public QWidget {
    Q_OBJECT
public:
    // `exeDir` locates the settings file; `title` captions the error boxes.
    TMainWindow(const std::string& exeDir, QString title);
    ~TMainWindow() override;

    // Runs FormCreate (an error is reported and the window opens all the same), then shows the
    // window, or puts it in the tray (minimized where there is none) when the stored choice
    // says so.
    void Start();
    // A second start asked for the window: back from the tray or from minimized, raised and
    // active.
    void BringBack();
    // Log-off or a termination signal: the lines drop and the port closes; nothing is saved.
    void EndSession();
    // The program is ending without its message loop (the display has gone): the lines drop and
    // the port closes; nothing is saved. Touches no widget.
    void DropLines();
    // True once the program is to end: a completed close or the end of the session.
    bool Ended() const { return FClosed; }

protected:
    void closeEvent(QCloseEvent* event) override;
    // Presses that reach btnPTT, told to the logic before the button sees them.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The tray's "Add rigctld...": asks for the address in a small dialog.
    void AskRigctldTarget();
    // The tray's "Station...": the station's dialog, modal to the window; one at a time.
    void OpenStation();
    void ShowFootSwitchItem();
    // A job of the worker has ended: the logic shows its outcome, and a close that waited for
    // the release happens now.
    void KeyerDone();
    void BuildControls();
    void BuildVoxGroup();
    void SetTabOrder();
    void Connect();
    // The hot key: asked at each key event (or every 150 ms where they cannot be had).
    void WatchHotKey();
    void AskHotKey();
    void TellHotKeyReach();
    void FollowHotKeyRow();
    // Key and button events of the program's windows, where they are the hot key's only source.
    bool FeedWindowKeys(QEvent* event);

    QString FTitle;
    std::unique_ptr<TPlatform> FPlatform;
    std::unique_ptr<TfrmMain> FForm;
    std::unique_ptr<TTrayIcon> FTray;
    std::unique_ptr<TViewControlsQt> FControls;
    std::unique_ptr<TViewMirror> FMirror;  // shows the view in the widgets, only what changed
    QTimer* sTimer = nullptr;
    TReportBoxQt FReportBox;
    // Runs the logic's handlers, shows the reports and the view.
    std::unique_ptr<THost> FHost;
    // The host's posted calls; gone first, so none runs after the host.
    TPosterQt FPoster;
    // Space and Enter on the focused btnPTT, once per press.
    TButtonKeys FButtonKeys;

    QLabel* Label1 = nullptr;
    QComboBox* cbCommPort_List = nullptr;
    QCheckBox* cbRTS = nullptr;
    QCheckBox* cbDTR = nullptr;
    QLabel* OnAIR_Label = nullptr;
    QLabel* Label2 = nullptr;
    QComboBox* cbHotKey = nullptr;
    QCheckBox* cbMinimizeOnStart = nullptr;
    QPushButton* btnPTT = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QCheckBox* cbEnabledVOX = nullptr;
    QLabel* Label3 = nullptr;
    QSpinBox* seSensitivity = nullptr;
    TLevelBar* pbMicSignalLevel = nullptr;
    QLabel* Label4 = nullptr;
    QSpinBox* seDelay_Level = nullptr;

    QPointer<TStationDialogQt> FStation;

    bool FClosed = false;
};

}  // namespace brelvia
