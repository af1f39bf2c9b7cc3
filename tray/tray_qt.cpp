#include "tray/tray_qt.h"

#include <QAction>
#include <QEvent>
#include <QIcon>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>
#include <QSystemTrayIcon>
#include <QWidget>
#include <array>

// The pictures live in a static library: register them before the first use.
static void InitTrayResources() {
    Q_INIT_RESOURCE(tray);
}

namespace brelvia {

namespace {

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
// seen in its normal state hides it to the tray: a program started minimized keeps its minimized
// taskbar entry until it has been restored once.
class TMinimizeWatch : public QObject {
public:
    TMinimizeWatch(QWidget* window, QObject* parent) : QObject(parent), FWindow(window) {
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
                // Hiding inside the state change would confuse the window system's bookkeeping.
                QMetaObject::invokeMethod(FWindow, &QWidget::hide, Qt::QueuedConnection);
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
    bool FShownNormal = false;
};

}  // namespace

struct TTrayIcon::Impl {
    QWidget* window;
    std::function<void()> onExit;
    std::array<QIcon, 2> icons;
    int index = 0;
    QSystemTrayIcon* tray;
    QMenu menu;
    TMinimizeWatch* watch;

    Impl(QObject* owner, QWidget* w, std::function<void()> exit)
        : window(w),
          onExit(std::move(exit)),
          icons(LoadIcons()),
          tray(new QSystemTrayIcon(icons[0], owner)),
          watch(new TMinimizeWatch(w, owner)) {}

    bool Shown() const { return window->isVisible() && !window->isMinimized(); }

    void HideToTray() {
        watch->Forget();
        window->hide();
    }

    // A window that started minimized comes back in the normal state.
    void Restore() {
        window->showNormal();
        window->raise();
        window->activateWindow();
    }
};

TTrayIcon::TTrayIcon(QWidget* window, std::function<void()> onExit)
    : FImpl(new Impl(this, window, std::move(onExit))) {
    QAction* exit = FImpl->menu.addAction(QString::fromUtf8(kExitCaption));
    connect(exit, &QAction::triggered, this, [this] {
        if (FImpl->onExit) FImpl->onExit();
    });
    FImpl->tray->setContextMenu(&FImpl->menu);
    FImpl->tray->setToolTip(QString::fromUtf8(kTrayHint));
    connect(FImpl->tray, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                if (reason != QSystemTrayIcon::DoubleClick) return;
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
}

int TTrayIcon::IconIndex() const {
    return FImpl->index;
}

void TTrayIcon::AddHoldToTalk(std::function<void(bool)> onHold) {
    auto* hold = new QAction(QString::fromUtf8(kHoldToTalkCaption), &FImpl->menu);
    hold->setObjectName("mnuHoldToTalk");
    hold->setCheckable(true);
    const QList<QAction*> items = FImpl->menu.actions();
    FImpl->menu.insertAction(items.isEmpty() ? nullptr : items.first(), hold);
    connect(hold, &QAction::triggered, this, [onHold = std::move(onHold)](bool on) { onHold(on); });
}

void TTrayIcon::SetHoldToTalk(bool on) {
    if (auto* hold = FImpl->menu.findChild<QAction*>("mnuHoldToTalk")) hold->setChecked(on);
}

bool TTrayIcon::ShowMessage(const QString& title, const QString& text) {
    if (!QSystemTrayIcon::isSystemTrayAvailable()) return false;
    FImpl->tray->showMessage(title, text, QSystemTrayIcon::Information);
    return true;
}

}  // namespace brelvia
