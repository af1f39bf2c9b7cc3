// The hot key of the Qt main window: the source chosen at start, asked at each key event (or
// polled where it cannot tell of them), the presses that reach "Push to talk", and the window's
// own keys where no source sees the desktop.
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QSocketNotifier>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/cmdline.h"
#include "app/language_qt.h"
#include "app/portal_qt.h"
#include "app/window_qt.h"
#include "app/window_qt_platform.h"
#include "core/messages.h"
#include "hotkey/hotkeys.h"
#include "hotkey/keystate_evdev.h"
#include "hotkey/keystate_x11.h"
#include "tray/tray_qt.h"

namespace brelvia {

namespace {

bool WaylandSession() {
    const char* display = std::getenv("WAYLAND_DISPLAY");
    const char* type = std::getenv("XDG_SESSION_TYPE");
    return (display && *display) || (type && std::string(type) == "wayland");
}

// Every line of the hot key's source, made in Russian, in the operator's language.
void Say(const std::string& line) {
    std::fprintf(stderr, "brelvia: %s\n", qUtf8Printable(TranslatedReport(line)));
}

// Where the desktop cannot tell a held key, the X server's key state tells its release; not in
// a Wayland session, whose X server sees only the keys typed into X11 windows.
std::unique_ptr<IKeySource> ReleaseSource() {
    if (WaylandSession()) return std::make_unique<TKeyStateNone>();
    return std::make_unique<TKeyStateX11>();
}

// The desktop's shortcut portal, with the input devices for a mouse-button row.
TKeySourceChoice PortalSource(bool there, bool forced) {
    auto keys = std::make_unique<TKeyStatePortal>([] { return std::make_unique<TKeyStateEvdev>(); },
                                                  ReleaseSource, Say);
    keys->Attach(std::make_unique<TShortcutPortalQt>(*keys, QDBusConnection::sessionBus(), there),
                 there);
    TKeySourceChoice choice;
    const std::string after =
        std::string(forced ? msg::kKeyChosen : "") + (there ? "" : msg::kKeyPortalWaited);
    choice.said = Fill(msg::kKeyLine, {Fill(msg::kKeyPortal, {after})});
    choice.source = std::move(keys);
    return choice;
}

}  // namespace

// The hot key's source: the option --hotkey-source=NAME, else $BRELVIA_HOTKEY_SOURCE, else the
// choice by what is there: in a Wayland session the desktop's shortcut portal where it offers
// one (no keyboard is read then), else the input devices, X11, or the window's own keys. The
// choice is said on stderr.
TKeySourceChoice ChooseKeySource() {
    std::vector<std::string> args;
    for (const QString& arg : QCoreApplication::arguments().mid(1))
        args.push_back(arg.toStdString());
    std::string wanted = ParseCommandLine(args).hotkeySource;
    if (wanted.empty())
        if (const char* env = std::getenv("BRELVIA_HOTKEY_SOURCE")) wanted = env;
    TKeySourceKind kind = TKeySourceKind::Auto;
    if (!wanted.empty() && !ParseKeySourceKind(wanted, kind)) Say(msg::kUnknownKeySource + wanted);
    const bool forced = kind == TKeySourceKind::Portal;
    TKeySourceChoice choice;
    if (forced || (kind == TKeySourceKind::Auto && WaylandSession())) {
        const bool there = PortalOffersShortcuts(QDBusConnection::sessionBus());
        if (forced || there) choice = PortalSource(there, forced);
    }
    if (!choice.source) choice = OpenKeySource(kind);
    Say(choice.said);
    return choice;
}

// The source learns the hot key's row: the portal binds its key.
void TMainWindow::FollowHotKeyRow() {
    const TView& v = FForm->view;
    const int row = v.hotKeyIndex;
    int code = row >= 0 && row < kHotKeyCount ? HotKeyCodes[static_cast<size_t>(row)] : -1;
    if (row == kHotKeyCount && v.learnedKey.code) code = v.learnedKey.code;
    FPlatform->keys.Want(code);
}

// Where the key state tells of each press and release, the hot key is asked at once and nothing
// runs while no key is pressed; otherwise it is polled every 150 ms.
void TMainWindow::WatchHotKey() {
    IKeySource& keys = FPlatform->keys;
    if (keys.Blind()) {
        // Every key and button event of the program's windows goes through the filter.
        qApp->installEventFilter(this);
        return;
    }
    if (const int fd = keys.EventFd(); fd >= 0) {
        auto* keyEvents = new QSocketNotifier(fd, QSocketNotifier::Read, this);
        connect(keyEvents, &QSocketNotifier::activated, this, [this] {
            FPlatform->keys.Pump();
            AskHotKey();
        });
        return;
    }
    sTimer = new QTimer(this);
    sTimer->start(150);
    connect(sTimer, &QTimer::timeout, this, [this] { AskHotKey(); });
}

// On a Wayland desktop without readable input devices the hot key only hears keys typed into
// X11 windows (through XWayland) or into this one: say so once, without a box that would stop
// the operator.
void TMainWindow::TellHotKeyReach() {
    if (!FPlatform->keyChoice.noInputDevice || !std::getenv("WAYLAND_DISPLAY")) return;
    const QString note = TranslatedReport(msg::kHotKeyInsideOnly);
    std::fprintf(stderr, "brelvia: %s\n", qUtf8Printable(note));
    FTray->ShowMessage(FTitle, note);
}

void TMainWindow::AskHotKey() {
    FForm->view.reportActive = FReportBox.Active();
    const TKeySourceNotes notes = FPlatform->keys.Notes();
    FHost->Run([this, notes] {
        FForm->HotKeyNotes(notes);
        FForm->sTimerTimer();
    });
    FollowHotKeyRow();  // a key learned by this event
}

namespace {

// The kernel's code of a key or button the window received, 0 for none.
unsigned WindowCode(QEvent* event) {
    switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            const auto* key = static_cast<QKeyEvent*>(event);
            // XKB keycodes on X11 and Wayland are the kernel's codes plus 8.
            return key->isAutoRepeat() || key->nativeScanCode() < 8 ? 0 : key->nativeScanCode() - 8;
        }
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
            switch (static_cast<QMouseEvent*>(event)->button()) {
                case Qt::LeftButton:
                    return 0x110;  // BTN_LEFT
                case Qt::RightButton:
                    return 0x111;  // BTN_RIGHT
                case Qt::MiddleButton:
                    return 0x112;  // BTN_MIDDLE
                case Qt::BackButton:
                    return 0x113;  // BTN_SIDE
                case Qt::ForwardButton:
                    return 0x114;  // BTN_EXTRA
                default:
                    return 0;
            }
        default:
            return 0;
    }
}

}  // namespace

bool TMainWindow::FeedWindowKeys(QEvent* event) {
    const unsigned code = WindowCode(event);
    if (!code) return false;
    const bool down =
        event->type() == QEvent::KeyPress || event->type() == QEvent::MouseButtonPress;
    bool numLock = false, control = false;
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool digit = (key->key() >= Qt::Key_0 && key->key() <= Qt::Key_9) ||
                           key->key() == Qt::Key_Period || key->key() == Qt::Key_Comma;
        numLock = (key->modifiers() & Qt::KeypadModifier) && digit;
        control = key->modifiers() & Qt::ControlModifier;
    }
    FPlatform->windowKeys.Change(code, down, numLock, control);
    AskHotKey();
    return true;
}

bool TMainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched->isWidgetType() && FPlatform->keys.Blind()) FeedWindowKeys(event);
    if (watched != btnPTT || !btnPTT->isEnabled()) return QWidget::eventFilter(watched, event);
    constexpr int VK_LBUTTON = 0x01, VK_RETURN = 0x0D, VK_SPACE = 0x20;
    const QEvent::Type type = event->type();
    if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) {
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            FHost->Run([this] { FForm->btnPTTPress(VK_LBUTTON); });
    } else if (type == QEvent::MouseButtonRelease) {
        // Released outside the button, the press clicks nothing.
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton &&
            !btnPTT->rect().contains(mouse->position().toPoint()))
            FHost->Run([this] { FForm->btnPTTReleasedOutside(VK_LBUTTON); });
    } else if (type == QEvent::FocusOut) {
        FButtonKeys.Reset();
    } else if (type == QEvent::KeyPress || type == QEvent::KeyRelease) {
        // Space and Enter click the focused button once per physical press, when it goes down
        // (Enter as on Windows), and never at a repeat, however the window system repeats a
        // held key: the button's own handling, which clicks at each release, never sees them.
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
                           !(key->modifiers() & ~Qt::KeypadModifier);
        const int vk = enter ? VK_RETURN : key->key() == Qt::Key_Space ? VK_SPACE : 0;
        if (vk == 0) return QWidget::eventFilter(watched, event);
        if (type == QEvent::KeyRelease) {
            FButtonKeys.Release(vk, key->timestamp(), key->isAutoRepeat());
        } else if (FButtonKeys.Press(vk, key->timestamp(), key->isAutoRepeat())) {
            FHost->Run([this, vk] { FForm->btnPTTPress(vk); });
            btnPTT->click();
        }
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace brelvia
