// The notification-area icon: blue while released, red while keyed; minimizing hides the program
// to it while a tray is there (else the window stays minimized with its taskbar entry), a left
// double click hides or restores, and its one-item menu closes the program.
#pragma once

#include <QObject>
#include <functional>
#include <string>
#include <vector>

#include "core/messages.h"

class QString;
class QWidget;

namespace brelvia {

struct TMicItem;

// The icon's tooltip: the program's hint and the transmit state of picture `index` (1 keyed).
inline const char* TrayTip(int index) {
    return index == 1 ? msg::kTrayTipOnAir : msg::kTrayTipReleased;
}
inline constexpr const char* kExitCaption = "Close \"BRELVIA for PowerSDR\"";
inline constexpr const char* kHoldToTalkCaption = msg::kHoldToTalkItem;
inline constexpr const char* kAddRigctldCaption = msg::kAddRigctldItem;

class TTrayIcon : public QObject {
    Q_OBJECT
public:
    // Answers whether a tray host shows icons right now.
    using TTrayPresent = std::function<bool()>;

    // Shows the icon (picture 0) at once and starts watching `window` for the minimize command.
    // `onExit` runs when the menu's item is chosen. `trayPresent` is asked at each minimize
    // (by default: whether the desktop offers a tray now).
    TTrayIcon(QWidget* window, std::function<void()> onExit, TTrayPresent trayPresent = {});
    ~TTrayIcon() override;
    // Shows picture `index` (0 released, 1 keyed); setting the current index does nothing.
    void SetIconIndex(int index);
    int IconIndex() const;
    // Adds the check item "Hold to talk" above the close item; `onHold` runs with its new state
    // when the user chooses it.
    void AddHoldToTalk(std::function<void(bool)> onHold);
    void SetHoldToTalk(bool on);
    // Adds an item named `name` just above the close item; `onChosen` runs when it is chosen.
    void AddItem(const char* name, const QString& caption, std::function<void()> onChosen);
    // Takes away the item named `name`, if there is one.
    void RemoveItem(const char* name);
    // Adds the submenu "Transmit time-out" below "Hold to talk": radio items for no time-out
    // and 1, 2, 3, 5 and 10 minutes. `onChoose` runs with the seconds of the item chosen.
    void AddTxTimeout(const std::function<void(int)>& onChoose);
    // Checks the item of `seconds`; a time-out the submenu does not offer (from the settings
    // file) shows as an item of its own at its end, checked.
    void SetTxTimeout(int seconds);
    // Adds the submenu "Microphone" above the close item: `onOpen` runs as it is about to show
    // (SetMicrophones then fills it), `onChoose` with the name of the input chosen.
    void AddMicrophones(std::function<void()> onOpen,
                        std::function<void(const std::string&)> onChoose);
    // The submenu's radio items.
    void SetMicrophones(const std::vector<TMicItem>& items);
    // A passing message beside the icon, through the desktop's notification server while it
    // takes them (the icon's status and pictures stay as they are), else through the tray
    // (TMessageRoute); false when it went to neither.
    bool ShowMessage(const QString& title, const QString& text);
    // Minimize on start: into the tray when one is there, else a minimized window that keeps its
    // taskbar entry.
    void ShowMinimized();
    // Brings the window back from the tray or from minimized, raised and active.
    void Restore();

private:
    bool ShowTrayMessage(const QString& title, const QString& text);

    struct Impl;
    Impl* FImpl;
};

}  // namespace brelvia
