// The floor for the idle benchmark: what any Qt 6 program with this window must cost. The same
// widgets in the same places and states, the same window and tray pictures, the same 8 kHz
// capture through QAudioSource with the level shown on the bar, hiding to the tray on minimize,
// and the VOX box enabling its controls; nothing else (no serial port, no hot key, no settings).
#include <QApplication>
#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSource>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFontDatabase>
#include <QGroupBox>
#include <QIODevice>
#include <QLabel>
#include <QLineEdit>
#include <QMediaDevices>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QSystemTrayIcon>
#include <QWidget>
#include <algorithm>
#include <cstdlib>

#include "hotkey/hotkeys.h"

namespace {

// Sized in pixels, not points, so the text keeps its proportion to the pixel geometry that Place
// sets, whatever the font DPI.
QFont UiFont(int pixels, bool bold) {
    QFont f("Tahoma");
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

// Hands back the widget with its own type, so creating, placing and configuring chain in one
// expression. The coordinates count from the parent's corner.
template <class W>
W* Place(W* w, int left, int top, int width, int height) {
    w->setGeometry(left, top, width, height);
    return w;
}

// The constructor builds the widgets before it starts the capture, because Feed writes to the
// level bar, which is null until Build has run. From then on the event loop drives everything:
// audio through Feed, the VOX box through Vox, minimizing through changeEvent.
class TFloorWindow : public QWidget {
public:
    TFloorWindow()
        : QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                               Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint) {
        setWindowTitle("Idle floor");
        setWindowIcon(QIcon(":/icons/brelvia.svg"));
        setFont(UiFont(11, false));
        setFixedSize(312, 189);
        Build();
        tray.setIcon(QIcon(":/tray/icons/mic-blue.svg"));
        tray.setToolTip("Idle floor");
        menu.addAction("Close", qApp, &QApplication::quit);
        tray.setContextMenu(&menu);
        // A minimized window gets hidden by changeEvent, so coming back takes showNormal, which
        // also clears the minimized state; a plain show would keep it.
        QObject::connect(&tray, &QSystemTrayIcon::activated, this, [this](auto reason) {
            if (reason == QSystemTrayIcon::DoubleClick) isVisible() ? hide() : showNormal();
        });
        tray.show();
        StartCapture();
    }

protected:
    void changeEvent(QEvent* ev) override {
        // The hide is queued, so it runs from the event loop once this state change has been fully
        // handled, not in the middle of it.
        if (ev->type() == QEvent::WindowStateChange && isMinimized())
            QMetaObject::invokeMethod(this, &QWidget::hide, Qt::QueuedConnection);
        QWidget::changeEvent(ev);
    }

private:
    void Build() {
        Place(new QLabel("Port:", this), 8, 8, 33, 13);
        auto* ports = Place(new QComboBox(this), 40, 8, 89, 21);
        ports->addItem("ttyBRV0");
        // The first item added to an empty combo box becomes the current one; -1 takes that back,
        // so no port is shown as chosen.
        ports->setCurrentIndex(-1);
        Place(new QCheckBox("RTS", this), 136, 8, 49, 17);
        Place(new QCheckBox("DTR", this), 184, 8, 49, 17);
        auto* onAir = Place(new QLabel("On AIR", this), 232, 8, 73, 20);
        onAir->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        onAir->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        onAir->setFont(UiFont(13, true));
        // A label does not paint its own background by default; with the fill on, black text on
        // black leaves a dark, unlit indicator.
        onAir->setAutoFillBackground(true);
        QPalette pal = onAir->palette();
        pal.setColor(QPalette::Window, Qt::black);
        pal.setColor(QPalette::WindowText, Qt::black);
        onAir->setPalette(pal);
        Place(new QLabel("Hot Key:", this), 8, 40, 41, 13);
        hotKey = Place(new QComboBox(this), 56, 40, 137, 21);
        for (const char* name : brelvia::HotKeyNames) hotKey->addItem(name);
        hotKey->setCurrentIndex(13);
        Place(new QCheckBox("Minimize On Start", this), 200, 40, 105, 17);
        ptt = Place(new QPushButton("Push to talk", this), 8, 64, 297, 25);
        ptt->setFont(UiFont(13, true));
        ptt->setAutoDefault(false);

        // Children of the group are placed from its corner: the VOX box at 8, 16 lands at 16, 104
        // in the window.
        auto* group = Place(new QGroupBox(" VOX setup ", this), 8, 88, 297, 97);
        auto* vox = Place(new QCheckBox("Enabled VOX", group), 8, 16, 89, 17);
        voxControls[0] = Place(new QLabel("Sensitivity (%):", group), 144, 16, 81, 13);
        auto* sensitivity = Place(new QSpinBox(group), 235, 16, 54, 22);
        sensitivity->setRange(1, 80);
        sensitivity->setValue(25);
        level = Place(new QProgressBar(group), 8, 40, 281, 17);
        level->setRange(0, 100);
        level->setValue(0);
        level->setTextVisible(false);
        level->setToolTip("From the microphone signal level");
        voxControls[1] = Place(new QLabel("Delay level (ms):", group), 136, 64, 89, 13);
        auto* delay = Place(new QSpinBox(group), 235, 64, 54, 22);
        delay->setRange(100, 3000);
        delay->setSingleStep(50);
        delay->setValue(100);
        // The inner line edit refuses typing, so the values move only by steps within their
        // ranges.
        for (QSpinBox* s : {sensitivity, delay}) s->findChild<QLineEdit*>()->setReadOnly(true);
        voxControls[2] = sensitivity;
        voxControls[3] = delay;
        voxControls[4] = level;
        QObject::connect(vox, &QCheckBox::toggled, this, [this](bool on) { Vox(on); });
        // The new check box is already unchecked, so toggled has not fired; this call sets the
        // matching state by hand.
        Vox(false);
        ptt->setFocus();
    }

    // The VOX controls and the manual ones exclude each other. All five array entries must be set
    // before the first call. The capture runs on in both states.
    void Vox(bool on) {
        for (QWidget* w : voxControls) w->setEnabled(on);
        hotKey->setEnabled(!on);
        ptt->setEnabled(!on);
    }

    void StartCapture() {
        QAudioFormat f;
        f.setSampleFormat(QAudioFormat::UInt8);
        f.setChannelCount(1);
        f.setSampleRate(8000);
        source = new QAudioSource(QMediaDevices::defaultAudioInput(), f, this);
        // The returned device belongs to the source and is null when the start failed; the window
        // then works on with the bar at 0.
        io = source->start();
        if (io == nullptr) return;
        QObject::connect(io, &QIODevice::readyRead, this, [this] { Feed(); });
    }

    // Blocks of 1024 samples; the bar shows the loudest of each.
    void Feed() {
        while (true) {
            // Reads only what the block still lacks, as a block may span several calls: with 600
            // bytes held, the next read takes at most 424.
            const qint64 got = io->read(block + filled, static_cast<qint64>(sizeof block) - filled);
            if (got <= 0) return;
            filled += got;
            if (filled < static_cast<qint64>(sizeof block)) continue;
            filled = 0;
            int peak = 0;
            // Unsigned 8-bit silence is 128. The cast matters where char is signed; a byte of 0
            // gives the largest peak, 128.
            for (char c : block)
                peak = std::max(peak, std::abs(static_cast<unsigned char>(c) - 128));
            // Adding 64 rounds to the nearest percent: a peak of 1 shows 1, 32 shows 25, 128 shows
            // 100.
            level->setValue((peak * 100 + 64) / 128);
        }
    }

    QSystemTrayIcon tray;
    // The tray icon does not take ownership of its menu, so the window holds it.
    QMenu menu;
    QComboBox* hotKey = nullptr;
    QPushButton* ptt = nullptr;
    QProgressBar* level = nullptr;
    QWidget* voxControls[5] = {};
    QAudioSource* source = nullptr;
    QIODevice* io = nullptr;
    char block[1024] = {};
    // Bytes of the unfinished block, kept between calls of Feed.
    qint64 filled = 0;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // Has to come before the window is built, since UiFont asks for the family by name.
    if (!QFontDatabase::families().contains("Tahoma"))
        for (const char* f :
             {"/usr/share/wine/fonts/tahoma.ttf", "/usr/share/wine/fonts/tahomabd.ttf"})
            QFontDatabase::addApplicationFont(f);
    // Closing the window only hides it; the program goes on in the tray until the menu's Close
    // quits it.
    QApplication::setQuitOnLastWindowClosed(false);
    TFloorWindow window;
    window.show();
    return app.exec();
}
