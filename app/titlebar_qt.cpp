/*
 * Gives a window a drawn title bar on Wayland when the compositor does not offer to draw
 * decorations. UseOwnTitleBar asks the compositor through CompositorDecorates, shifts the window's
 * controls down, makes the window taller and frameless, and lays a TTitleBar across the gap. The
 * bar takes the caption and the width once, in its constructor, so title and size must be final
 * before the call.
 */
#include "app/titlebar_qt.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QStyle>
#include <QToolButton>
#include <QWidget>
#include <QWindow>
#include <cstring>

#include <wayland-client.h>

#include "app/language_qt.h"
#include "core/messages.h"

namespace brelvia {

namespace {

constexpr int kBarHeight = 22;

class TTitleBar : public QWidget {
public:
    explicit TTitleBar(QWidget* window) : QWidget(window) {
        setObjectName("TitleBar");
        setAutoFillBackground(true);
        setBackgroundRole(QPalette::Mid);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(6, 0, 2, 0);
        row->setSpacing(2);
        auto* caption = new QLabel(window->windowTitle(), this);
        caption->setObjectName("TitleCaption");
        QFont bold = caption->font();
        bold.setBold(true);
        caption->setFont(bold);
        row->addWidget(caption, 1);
        row->addWidget(Button("btnTitleMinimize", msg::kTitleMinimize, QStyle::SP_TitleBarMinButton,
                              [window] { window->showMinimized(); }));
        row->addWidget(Button("btnTitleClose", msg::kTitleClose, QStyle::SP_TitleBarCloseButton,
                              [window] { window->close(); }));
        setGeometry(0, 0, window->width(), kBarHeight);
    }

protected:
    // A drag on the bar moves the window, as the compositor's own title bar would.
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton && window()->windowHandle())
            window()->windowHandle()->startSystemMove();
    }

private:
    template <class F>
    QToolButton* Button(const char* name, const char* text, QStyle::StandardPixmap picture,
                        F onClick) {
        auto* button = new QToolButton(this);
        button->setObjectName(name);
        button->setIcon(style()->standardIcon(picture));
        button->setAccessibleName(TranslatedReport(text));
        button->setToolTip(TranslatedReport(text));
        button->setAutoRaise(true);
        button->setFocusPolicy(Qt::NoFocus);
        button->setFixedSize(kBarHeight - 4, kBarHeight - 4);
        connect(button, &QToolButton::clicked, this, onClick);
        return button;
    }
};

// Whether the compositor offers to draw the windows' decorations (xdg-decoration): Qt then asks
// it to. Asked over a short connection of its own, before Qt's window exists; a compositor that
// cannot be asked counts as offering them, which leaves the window as Qt makes it.
bool CompositorDecorates() {
    wl_display* display = wl_display_connect(nullptr);
    if (!display) return true;
    bool offered = false;
    // Static, since libwayland keeps the pointer rather than a copy.
    static const wl_registry_listener listener = {
        [](void* data, wl_registry*, uint32_t, const char* interface, uint32_t) {
            if (std::strcmp(interface, "zxdg_decoration_manager_v1") == 0)
                *static_cast<bool*>(data) = true;
        },
        [](void*, wl_registry*, uint32_t) {}};
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &listener, &offered);
    // The registry's globals arrive while this round trip dispatches events, so the listener has
    // to be added before it. If it fails, a false `offered` proves nothing.
    const bool answered = wl_display_roundtrip(display) >= 0;
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    return offered || !answered;
}

}  // namespace

bool UseOwnTitleBar(QWidget* window) {
    // The platform is tested first, so no Wayland connection is tried elsewhere.
    if (!QGuiApplication::platformName().startsWith("wayland") || CompositorDecorates())
        return false;
    // Listed before the bar is created, or the bar would be moved down with them. A control at y =
    // 10 goes to 32, and a window 200 high becomes 222.
    const QList<QWidget*> controls = window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* w : controls) w->move(w->x(), w->y() + kBarHeight);
    window->setFixedSize(window->width(), window->height() + kBarHeight);
    window->setWindowFlag(Qt::FramelessWindowHint);
    new TTitleBar(window);
    return true;
}

}  // namespace brelvia
