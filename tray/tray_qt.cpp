#include "tray/tray_qt.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QElapsedTimer>
#include <QEvent>
#include <QIcon>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWidget>
#include <array>
#include <vector>

#include "tray/activations.h"
#include "tray/messageroute.h"
#include "tray/micmenu.h"
#include "tray/txtimeout.h"

// The pictures live in a static library: register them before the first use.
static void InitTrayResources() {
    Q_INIT_RESOURCE(tray);
}

namespace brelvia {

namespace {

// A text of the program as shown: Qt's translation system puts it into the operator's
// language, once the program has chosen it (app/language_qt.h).
QString Shown(const std::string& text) {
    return QCoreApplication::translate("brelvia", text.c_str());
}

// Rendered at several sizes, so dense screens and large tray hosts get sharp pixels.
QIcon RenderIcon(const QString& svgPath) {
    QSvgRenderer svg(svgPath);
    QIcon icon;
    for (int size : {16, 22, 24, 32, 48, 64}) {
        QPixmap pm(size, size);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        svg.render(&p);
        p.end();
        icon.addPixmap(pm);
    }
    return icon;
}

std::array<QIcon, 2> LoadIcons() {
    InitTrayResources();
    return {RenderIcon(":/tray/icons/mic-blue.svg"), RenderIcon(":/tray/icons/mic-red.svg")};
}

// Watches the main window for the minimize command. Only a minimize of a window the user has
// seen in its normal state goes to `onMinimize`: a program started minimized keeps its minimized
// taskbar entry until it has been restored once.
class TMinimizeWatch : public QObject {
public:
    TMinimizeWatch(QWidget* window, QObject* parent, std::function<void()> onMinimize)
        : QObject(parent), FWindow(window), FOnMinimize(std::move(onMinimize)) {
        FShownNormal = window->isVisible() && !window->isMinimized();
        window->installEventFilter(this);
    }
    void Forget() { FShownNormal = false; }

protected:
    bool eventFilter(QObject* obj, QEvent* ev) override {
        if (obj != FWindow) return false;
        if (ev->type() == QEvent::WindowStateChange) {
            if (!FWindow->isMinimized()) {
                FShownNormal = FWindow->isVisible();
            } else if (FShownNormal) {
                FShownNormal = false;
                FOnMinimize();
            }
        } else if (ev->type() == QEvent::Show) {
            FShownNormal = !FWindow->isMinimized();
        } else if (ev->type() == QEvent::Hide) {
            FShownNormal = false;
        }
        return false;
    }

private:
    QWidget* FWindow;
    std::function<void()> FOnMinimize;
    bool FShownNormal = false;
};

// Qt shows the icon over the StatusNotifierItem protocol when, as the icon is made, a host for it
// is registered on the session bus; otherwise in an XEmbed tray. There a host's primary action (a
// left click) arrives as a single trigger and no double click exists.
bool StatusNotifierHostThere() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return false;
    QDBusInterface watcher("org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher",
                           "org.kde.StatusNotifierWatcher", bus);
    return watcher.isValid() && watcher.property("IsStatusNotifierHostRegistered").toBool();
}

// Where the desktop runs a notification server, a message goes to it directly. Qt's own
// StatusNotifierItem tray would send the same notification but also set the item to
// NeedsAttention with an information picture for the message's ten seconds: hosts then show that
// picture (or their "needs attention" colour) instead of the on-air indicator.
constexpr const char* kNotifyService = "org.freedesktop.Notifications";

// Sends a Notify without waiting for it; `answered` runs once with whether the server took the
// message: false for an error (no server, one that cannot start) and for no answer within
// TMessageRoute::kAnswerMs, also at once where no session bus is there.
void SendNotification(QObject* owner, const QString& title, const QString& text,
                      std::function<void(bool)> answered) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return answered(false);
    QDBusMessage call = QDBusMessage::createMethodCall(
        kNotifyService, "/org/freedesktop/Notifications", kNotifyService, "Notify");
    const QVariantMap hints{{"urgency", QVariant::fromValue(uchar(1))}};
    call << QCoreApplication::applicationName() << 0u << QString("dialog-information") << title
         << text << QStringList{} << hints << -1;
    auto* watcher =
        new QDBusPendingCallWatcher(bus.asyncCall(call, TMessageRoute::kAnswerMs), owner);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, owner,
                     [answered = std::move(answered)](QDBusPendingCallWatcher* w) {
                         w->deleteLater();
                         answered(!w->isError());
                     });
}

// How often a window hidden in the tray looks whether the tray is still there.
constexpr int kTrayCheckMs = 2000;

}  // namespace

struct TTrayIcon::Impl {
    QWidget* window;
    std::function<void()> onExit;
    TTrayPresent trayPresent;
    std::array<QIcon, 2> icons;
    int index = 0;
    // The hide-or-restore action: a double click, or a host's primary action where that is all.
    // Asked before the icon is made, as Qt decides then which protocol it speaks.
    QSystemTrayIcon::ActivationReason toggle;
    TActivations activations;
    QElapsedTimer clock;
    TMessageRoute messages;
    QSystemTrayIcon* tray;
    QMenu menu;
    // The time-out's radio items, in the order of TxTimeoutMenu; the last one stands for a
    // time-out the menu does not offer and is shown only while one is in force.
    std::vector<QAction*> timeoutItems;
    std::function<void(const std::string&)> onMicrophone;
    TMinimizeWatch* watch;
    // Runs while the window is hidden in the tray: a tray host that goes away (a panel that
    // crashed, an extension switched off) must not take the only way back with it.
    QTimer* trayCheck;

    Impl(QObject* owner, QWidget* w, std::function<void()> exit, TTrayPresent present)
        : window(w),
          onExit(std::move(exit)),
          trayPresent(present ? std::move(present) : &QSystemTrayIcon::isSystemTrayAvailable),
          icons(LoadIcons()),
          toggle(StatusNotifierHostThere() ? QSystemTrayIcon::Trigger
                                           : QSystemTrayIcon::DoubleClick),
          tray(new QSystemTrayIcon(icons[0], owner)),
          watch(new TMinimizeWatch(w, owner, [this] { Minimized(); })),
          trayCheck(new QTimer(owner)) {
        clock.start();
        trayCheck->setInterval(kTrayCheckMs);
        QObject::connect(trayCheck, &QTimer::timeout, owner, [this] { CheckTray(); });
    }

    bool Shown() const { return window->isVisible() && !window->isMinimized(); }

    // The user minimized a shown window: into the tray while one is there; otherwise the
    // window stays minimized with its taskbar entry, the one way back to it.
    void Minimized() {
        if (!trayPresent()) return;
        // Hiding inside the state change would confuse the window system's bookkeeping.
        QMetaObject::invokeMethod(
            tray, [this] { HideToTray(); }, Qt::QueuedConnection);
    }

    void HideToTray() {
        watch->Forget();
        window->hide();
        trayCheck->start();
    }

    void CheckTray() {
        if (window->isVisible()) return trayCheck->stop();
        if (trayPresent()) return;
        trayCheck->stop();
        // The window hid while minimized; Qt tells the window manager to map it iconic only on
        // a change into the minimized state.
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
        window->showMinimized();
    }

    // A window that started minimized comes back in the normal state.
    void Restore() {
        trayCheck->stop();
        window->showNormal();
        window->raise();
        window->activateWindow();
    }
};

TTrayIcon::TTrayIcon(QWidget* window, std::function<void()> onExit, TTrayPresent trayPresent)
    : FImpl(new Impl(this, window, std::move(onExit), std::move(trayPresent))) {
    QAction* exit = FImpl->menu.addAction(QString::fromUtf8(kExitCaption));
    connect(exit, &QAction::triggered, this, [this] {
        if (FImpl->onExit) FImpl->onExit();
    });
    FImpl->tray->setContextMenu(&FImpl->menu);
    FImpl->tray->setToolTip(Shown(TrayTip(0)));
    connect(FImpl->tray, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                if (reason != FImpl->toggle) return;
                // Where each click is an activation, a double click must not restore and hide
                // again at once.
                if (reason == QSystemTrayIcon::Trigger &&
                    !FImpl->activations.Counts(FImpl->clock.elapsed(),
                                               QApplication::doubleClickInterval()))
                    return;
                if (FImpl->Shown())
                    FImpl->HideToTray();
                else
                    FImpl->Restore();
            });
    // Without a tray host the icon stays unseen and nothing is said; Qt embeds it as soon as a
    // host appears.
    FImpl->tray->show();
}

TTrayIcon::~TTrayIcon() {
    delete FImpl->tray;  // takes the icon out of the tray before its menu goes
    delete FImpl;
}

void TTrayIcon::SetIconIndex(int index) {
    if (index == FImpl->index) return;
    FImpl->index = index;
    const bool known = index >= 0 && index < static_cast<int>(FImpl->icons.size());
    FImpl->tray->setIcon(known ? FImpl->icons[static_cast<size_t>(index)]
                               : FImpl->window->windowIcon());
    FImpl->tray->setToolTip(Shown(TrayTip(index)));
}

int TTrayIcon::IconIndex() const {
    return FImpl->index;
}

void TTrayIcon::AddHoldToTalk(std::function<void(bool)> onHold) {
    auto* hold = new QAction(Shown(kHoldToTalkCaption), &FImpl->menu);
    hold->setObjectName("mnuHoldToTalk");
    hold->setCheckable(true);
    const QList<QAction*> items = FImpl->menu.actions();
    FImpl->menu.insertAction(items.isEmpty() ? nullptr : items.first(), hold);
    connect(hold, &QAction::triggered, this, [onHold = std::move(onHold)](bool on) { onHold(on); });
}

void TTrayIcon::SetHoldToTalk(bool on) {
    if (auto* hold = FImpl->menu.findChild<QAction*>("mnuHoldToTalk")) hold->setChecked(on);
}

void TTrayIcon::AddItem(const char* name, const QString& caption, std::function<void()> onChosen) {
    auto* item = new QAction(Shown(caption.toStdString()), &FImpl->menu);
    item->setObjectName(name);
    const QList<QAction*> items = FImpl->menu.actions();
    FImpl->menu.insertAction(items.isEmpty() ? nullptr : items.last(), item);
    connect(item, &QAction::triggered, this, [onChosen = std::move(onChosen)] { onChosen(); });
}

void TTrayIcon::RemoveItem(const char* name) {
    for (QAction* item : FImpl->menu.actions())
        if (item->objectName() == name) {
            FImpl->menu.removeAction(item);
            item->deleteLater();
        }
}

void TTrayIcon::AddTxTimeout(const std::function<void(int)>& onChoose) {
    auto* sub = new QMenu(Shown(kTxTimeoutCaption), &FImpl->menu);
    sub->setObjectName("mnuTxTimeout");
    auto* group = new QActionGroup(sub);
    group->setExclusive(true);
    std::vector<TTxTimeoutItem> items = TxTimeoutMenu(0);
    items.push_back({"", 0, false});
    for (const TTxTimeoutItem& item : items) {
        QAction* action = sub->addAction(Shown(item.caption));
        action->setCheckable(true);
        action->setChecked(item.checked);
        action->setData(item.seconds);
        group->addAction(action);
        connect(action, &QAction::triggered, this,
                [action, onChoose] { onChoose(action->data().toInt()); });
        FImpl->timeoutItems.push_back(action);
    }
    FImpl->timeoutItems.back()->setVisible(false);
    // Above the close item, which stays the last.
    const QList<QAction*> top = FImpl->menu.actions();
    FImpl->menu.insertMenu(top.isEmpty() ? nullptr : top.last(), sub);
}

void TTrayIcon::SetTxTimeout(int seconds) {
    std::vector<QAction*>& actions = FImpl->timeoutItems;
    if (actions.empty()) return;
    const std::vector<TTxTimeoutItem> items = TxTimeoutMenu(seconds);
    QAction* other = actions.back();
    other->setVisible(items.size() == actions.size());
    if (other->isVisible()) {
        other->setText(Shown(items.back().caption));
        other->setData(items.back().seconds);
    }
    for (size_t i = 0; i < items.size(); ++i) actions[i]->setChecked(items[i].checked);
}

void TTrayIcon::AddMicrophones(std::function<void()> onOpen,
                               std::function<void(const std::string&)> onChoose) {
    auto* sub = new QMenu(Shown(kMicrophoneCaption), &FImpl->menu);
    sub->setObjectName("mnuMicrophone");
    FImpl->onMicrophone = std::move(onChoose);
    // The inputs are read as the submenu opens, so one plugged in since is there to choose.
    connect(sub, &QMenu::aboutToShow, this, [onOpen = std::move(onOpen)] { onOpen(); });
    const QList<QAction*> top = FImpl->menu.actions();
    FImpl->menu.insertMenu(top.isEmpty() ? nullptr : top.last(), sub);
}

void TTrayIcon::SetMicrophones(const std::vector<TMicItem>& items) {
    auto* sub = FImpl->menu.findChild<QMenu*>("mnuMicrophone");
    if (!sub) return;
    sub->clear();
    delete sub->findChild<QActionGroup*>();
    auto* group = new QActionGroup(sub);
    group->setExclusive(true);
    for (const TMicItem& item : items) {
        QAction* action = sub->addAction(Shown(item.caption));
        action->setCheckable(true);
        action->setChecked(item.checked);
        group->addAction(action);
        connect(action, &QAction::triggered, this,
                [this, name = item.name] { FImpl->onMicrophone(name); });
    }
}

bool TTrayIcon::ShowMessage(const QString& title, const QString& text) {
    // The notification server first: asking whether a tray is there waits on the tray host's
    // answer, and a host that is busy or hung would hold up the window and lose the message.
    if (!FImpl->messages.ToServer()) return ShowTrayMessage(title, text);
    SendNotification(this, title, text, [this, title, text](bool delivered) {
        if (FImpl->messages.Answered(delivered)) ShowTrayMessage(title, text);
    });
    return true;
}

bool TTrayIcon::ShowTrayMessage(const QString& title, const QString& text) {
    if (!QSystemTrayIcon::isSystemTrayAvailable()) return false;
    FImpl->tray->showMessage(title, text, QSystemTrayIcon::Information);
    return true;
}

void TTrayIcon::ShowMinimized() {
    if (FImpl->trayPresent())
        FImpl->HideToTray();
    else
        FImpl->window->showMinimized();
}

void TTrayIcon::Restore() {
    FImpl->Restore();
}

}  // namespace brelvia
