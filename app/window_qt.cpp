#include "app/window_qt.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSocketNotifier>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

#include "app/controls_qt.h"
#include "app/language_qt.h"
#include "app/placement.h"
#include "app/spoken_qt.h"
#include "app/stationdialog_qt.h"
#include "app/titlebar_qt.h"
#include "app/window_qt_platform.h"
#include "core/messages.h"
#include "hotkey/hotkeys.h"
#include "tray/tray_qt.h"

namespace brelvia {
namespace {

constexpr const char* kCaption = "BRELVIA v1.5 - by ZORBUNE -";
// Client area that, with a thin frame and a title bar, gives the 320 x 220 outer size.
constexpr int kClientWidth = 312, kClientHeight = 189;

QFont UiFont(int pixels, bool bold) {
    QFont f("Tahoma");
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

// Where each item of the port selector keeps its port's stable name.
constexpr const char* kStableNameGap = "   ";

QString LinkName(const QString& stableName) {
    return stableName.mid(stableName.lastIndexOf('/') + 1);
}

// The popup's rows: the port's name, then the name of its /dev/serial/by-id link.
class TPortDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        const QString id = index.data(kStableNameRole).toString();
        if (!id.isEmpty()) option->text += kStableNameGap + LinkName(id);
    }
};

// The port selector. The closed box shows the port's name as the system lists it; the list is
// read again each time it drops down, and then is wide enough for the stable names as well.
class TPortCombo : public QComboBox {
public:
    TPortCombo(QWidget* parent, std::function<void()> onDropDown)
        : QComboBox(parent), FOnDropDown(std::move(onDropDown)) {
        setItemDelegate(new TPortDelegate(this));
    }

    void showPopup() override {
        FOnDropDown();
        int widest = 0;
        for (int i = 0; i < count(); ++i) {
            const QString id = itemData(i, kStableNameRole).toString();
            const QString row = itemText(i) + (id.isEmpty() ? "" : kStableNameGap + LinkName(id));
            widest = std::max(widest, view()->fontMetrics().horizontalAdvance(row));
        }
        // Room for the row's margins and a scroll bar.
        view()->setMinimumWidth(widest + 2 * style()->pixelMetric(QStyle::PM_ScrollBarExtent));
        QComboBox::showPopup();
    }

private:
    std::function<void()> FOnDropDown;
};

// The screens' usable areas, the primary screen first.
std::vector<TScreenRect> ScreenAreas() {
    std::vector<TScreenRect> areas;
    QScreen* primary = QGuiApplication::primaryScreen();
    QList<QScreen*> screens = QGuiApplication::screens();
    screens.removeAll(primary);
    if (primary) screens.prepend(primary);
    for (const QScreen* screen : screens) {
        const QRect r = screen->availableGeometry();
        areas.push_back({r.left(), r.top(), r.left() + r.width(), r.top() + r.height()});
    }
    return areas;
}

template <class W>
W* Place(W* w, const char* name, int left, int top, int width, int height) {
    w->setObjectName(name);
    w->setGeometry(left, top, width, height);
    return w;
}

// A screen reader names `control` by its label (the label's text less its colon) and reads the
// label as naming it; what the window shows stays the same.
void Label(QLabel* label, QWidget* control) {
    label->setBuddy(control);
    QString name = label->text().trimmed();
    if (name.endsWith(':')) name.chop(1);
    control->setAccessibleName(name);
}

}  // namespace

TMainWindow::TMainWindow(const std::string& exeDir, QString title)
    : QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      FTitle(std::move(title)),
      FReportBox(*this, FTitle) {
    // Returned buffers go to the capture; an input device that comes (back), or a sound server
    // that does, starts capture that is down again.
    FPlatform = std::make_unique<TPlatform>(
        this, exeDir,
        [this] {
            if (FHost) FHost->Run([this] { FForm->MMWimData(); });
        },
        [this] {
            if (FHost) FHost->Run([this] { FForm->InputDevicesChanged(); });
        },
        // On the worker's thread: the news goes to the GUI thread's queue.
        [this] {
            QMetaObject::invokeMethod(
                this, [this] { KeyerDone(); }, Qt::QueuedConnection);
        });
    TPlatform& p = *FPlatform;
    p.onFootSwitch = [this](TLineEvent e, unsigned run) {
        QMetaObject::invokeMethod(
            this,
            [this, e, run] { FHost->Run([this, e, run] { FForm->FootSwitchEvent(e, run); }); },
            Qt::QueuedConnection);
    };
    FForm = std::make_unique<TfrmMain>(TServices{p.comm, p.ports, p.wave, p.HotKeys(), p.profile,
                                                 p.sTimer_Delay, p.Kinds(), &p.guard, &p.sequence,
                                                 &p.lineWatch});

    setWindowTitle(kCaption);
    setWindowIcon(QIcon(":/icons/brelvia.svg"));
    setFont(UiFont(11, false));
    setFixedSize(kClientWidth, kClientHeight);
    BuildControls();
    SetTabOrder();
    UseOwnTitleBar(this);

    FTray = std::make_unique<TTrayIcon>(this, [this] { close(); });
    FControls = std::make_unique<TViewControlsQt>(
        TWidgetsQt{cbCommPort_List, cbRTS, cbDTR, cbHotKey, cbMinimizeOnStart, cbEnabledVOX,
                   seSensitivity, seDelay_Level, pbMicSignalLevel, btnPTT, OnAIR_Label, Label3,
                   Label4, FTray.get()},
        FTitle);
    FMirror = std::make_unique<TViewMirror>(FForm->view, *FControls);
    FHost = std::make_unique<THost>(*FForm, *FMirror, FPoster, FReportBox, p.watch);
    connect(&p.watch.Timer(), &QTimer::timeout, this, [this] {
        FHost->WatchTick();
        FollowHotKeyRow();  // learning given up
    });
    // The station goes on once its wait is over, as after a job of the worker.
    connect(&p.sequence.Timer(), &QTimer::timeout, this, [this] { KeyerDone(); });
    Connect();
    FTray->AddHoldToTalk([this](bool on) {
        FMirror->Input(&TView::holdToTalk, on);
        FHost->Sync();
    });
    FTray->AddItem("mnuAddRigctld", kAddRigctldCaption, [this] { AskRigctldTarget(); });
    FTray->AddTxTimeout([this](int seconds) {
        FMirror->Input(&TView::txTimeout, seconds);
        FForm->TxTimeoutChange();
        FHost->Sync();
    });
    FTray->AddMicrophones([this] { FHost->Run([this] { FForm->MicrophoneMenuOpens(); }); },
                          [this](const std::string& name) {
                              FMirror->Input(&TView::voxInput, name);
                              FHost->Run([this] { FForm->VoxInputChange(); });
                          });
    FTray->AddItem("mnuStation", kStationItem, [this] { OpenStation(); });
    connect(&p.sTimer_Delay.Timer(), &QTimer::timeout, this,
            [this] { FHost->Run([this] { FForm->sTimer_DelayTimer(); }); });
    WatchHotKey();
    FHost->Sync();
}

TMainWindow::~TMainWindow() {
    FPlatform->lineWatch.Stop();
    if (sTimer) sTimer->stop();
    FPlatform->watch.Stop();
    FPlatform->sTimer_Delay.Stop();
    // The logic goes first (its port closes while the comm service still exists); the audio
    // service may still run the event loop while it is torn down, and must find no logic then.
    FHost.reset();
    FForm.reset();
}

void TMainWindow::BuildControls() {
    Label1 = Place(new QLabel("Port:", this), "Label1", 8, 8, 33, 13);
    cbCommPort_List = Place(new TPortCombo(this,
                                           [this] {
                                               FForm->cbCommPort_ListDropDown();
                                               FHost->Sync();
                                           }),
                            "cbCommPort_List", 40, 8, 89, 21);
    cbRTS = Place(new QCheckBox("RTS", this), "cbRTS", 136, 8, 49, 17);
    cbDTR = Place(new QCheckBox("DTR", this), "cbDTR", 184, 8, 49, 17);

    OnAIR_Label = Place(new QLabel("On AIR", this), "OnAIR_Label", 232, 8, 73, 20);
    OnAIR_Label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    OnAIR_Label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    OnAIR_Label->setLineWidth(1);
    OnAIR_Label->setMargin(0);
    OnAIR_Label->setFont(UiFont(13, true));
    OnAIR_Label->setAutoFillBackground(true);

    Label2 = Place(new QLabel("Hot Key:", this), "Label2", 8, 40, 41, 13);
    cbHotKey = Place(new QComboBox(this), "cbHotKey", 56, 40, 137, 21);
    for (const char* name : HotKeyNames) cbHotKey->addItem(name);
    cbMinimizeOnStart =
        Place(new QCheckBox("Minimize On Start", this), "cbMinimizeOnStart", 200, 40, 105, 17);

    Label(Label1, cbCommPort_List);
    Label(Label2, cbHotKey);

    btnPTT = Place(new QPushButton(kCaptionReleased, this), "btnPTT", 8, 64, 297, 25);
    btnPTT->setFont(UiFont(13, true));
    btnPTT->setAutoDefault(false);
    btnPTT->installEventFilter(this);
    BuildVoxGroup();
}

void TMainWindow::BuildVoxGroup() {
    GroupBox1 = Place(new QGroupBox(" VOX setup ", this), "GroupBox1", 8, 88, 297, 97);
    cbEnabledVOX = Place(new QCheckBox("Enabled VOX", GroupBox1), "cbEnabledVOX", 8, 16, 89, 17);
    Label3 = Place(new QLabel("Sensitivity (%):", GroupBox1), "Label3", 144, 16, 81, 13);
    Label3->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    seSensitivity = Place(new QSpinBox(GroupBox1), "seSensitivity", 235, 16, 54, 22);
    seSensitivity->setRange(kSensitivityMin, kSensitivityMax);
    pbMicSignalLevel = Place(new TLevelBar(GroupBox1), "pbMicSignalLevel", 8, 40, 281, 17);
    pbMicSignalLevel->setRange(0, 100);
    pbMicSignalLevel->setTextVisible(false);
    pbMicSignalLevel->setToolTip(kMicLevelHint);
    Label4 = Place(new QLabel("Delay level (ms):", GroupBox1), "Label4", 136, 64, 89, 13);
    Label4->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    seDelay_Level = Place(new QSpinBox(GroupBox1), "seDelay_Level", 235, 64, 54, 22);
    seDelay_Level->setRange(kDelayMin, kDelayMax);
    seDelay_Level->setSingleStep(kDelayStep);
    Label(Label3, seSensitivity);
    Label(Label4, seDelay_Level);
    pbMicSignalLevel->setAccessibleName(TranslatedReport(msg::kMicLevelName));
    // Changed only by the arrows and the Up and Down keys, never typed.
    for (QSpinBox* s : {seSensitivity, seDelay_Level})
        s->findChild<QLineEdit*>()->setReadOnly(true);
}

void TMainWindow::SetTabOrder() {
    QWidget* order[] = {cbCommPort_List,   cbRTS,  cbDTR,        cbHotKey,
                        cbMinimizeOnStart, btnPTT, cbEnabledVOX, seSensitivity,
                        seDelay_Level};
    for (size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);
    pbMicSignalLevel->setFocusPolicy(Qt::NoFocus);
}

void TMainWindow::Connect() {
    // The user's changes go into the view; the widget already shows them.
    TViewMirror& m = *FMirror;
    connect(cbCommPort_List, &QComboBox::currentIndexChanged, this, [this](int i) {
        FMirror->Input(&TView::portIndex, i);
        FControls->ShowLineTips(i);
    });
    // Also a pick of the port already shown: the operator chose it.
    connect(cbCommPort_List, &QComboBox::activated, this, [this](int i) {
        FMirror->Input(&TView::portIndex, i);
        FForm->cbCommPort_ListChange();
    });
    connect(cbRTS, &QCheckBox::toggled, this, [&m](bool on) { m.Input(&TView::rtsChosen, on); });
    connect(cbDTR, &QCheckBox::toggled, this, [&m](bool on) { m.Input(&TView::dtrChosen, on); });
    connect(cbHotKey, &QComboBox::currentIndexChanged, this, [this](int i) {
        FMirror->Input(&TView::hotKeyIndex, i);
        FHost->Run([this] { FForm->cbHotKeyChange(); });
        FollowHotKeyRow();
    });
    connect(cbMinimizeOnStart, &QCheckBox::toggled, this,
            [&m](bool on) { m.Input(&TView::minimizeOnStart, on); });
    // The spin boxes' ranges are the view's, so their values need no clamping.
    connect(seSensitivity, &QSpinBox::valueChanged, this,
            [&m](int x) { m.Input(&TView::sensitivity, x); });
    connect(seDelay_Level, &QSpinBox::valueChanged, this,
            [&m](int x) { m.Input(&TView::delayLevel, x); });
    connect(cbEnabledVOX, &QCheckBox::clicked, this, [this](bool on) {
        FMirror->Input(&TView::voxOn, on);
        FHost->Run([this] { FForm->cbEnabledVOXClick(); });
    });
    connect(btnPTT, &QPushButton::clicked, this,
            [this] { FHost->Run([this] { FForm->btnPTTUserClick(); }); });
}

void TMainWindow::Start() {
    TView& v = FForm->view;
    FHost->Run([this] { FForm->FormCreate(); });
    FHost->ShowWaiting();
    FollowHotKeyRow();
    ShowFootSwitchItem();
    // A termination signal handled while a start-up error was on screen ends the program here.
    if (FClosed) return;
    if (v.positionSet) {
        // A stored corner from which no screen shows a grip of the title bar would leave the
        // window out of reach: it comes up centred on the primary screen instead.
        const int title = style()->pixelMetric(QStyle::PM_TitleBarHeight);
        const TWindowPos pos =
            ReachablePosition(v.left, v.top, width(), height() + title, title, ScreenAreas());
        move(pos.left, pos.top);
    }
    if (v.focusPTT) btnPTT->setFocus();
    if (v.minimized)
        FTray->ShowMinimized();
    else
        show();
    TellHotKeyReach();
}

void TMainWindow::closeEvent(QCloseEvent* event) {
    if (FClosed) return event->accept();
    TView& v = FForm->view;
    // The frame's top-left corner; Qt keeps it while the window is minimized or hidden.
    v.left = x();
    v.top = y();
    // The close was abandoned, or waits until the target has confirmed the release: the window
    // stays.
    if (!FHost->Close()) return event->ignore();
    FClosed = true;
    event->accept();
    QCoreApplication::exit(0);
}

void TMainWindow::AskRigctldTarget() {
    bool ok = false;
    const QString address = QInputDialog::getText(
        isVisible() ? this : nullptr, FTitle, TranslatedReport(msg::kRigctldAsk), QLineEdit::Normal,
        QString("%1:%2").arg(kRigctldDefaultHost).arg(kRigctldDefaultPort), &ok);
    if (!ok) return;
    FHost->Run([this, address] { FForm->AddRigctldTarget(address.trimmed().toStdString()); });
}

void TMainWindow::OpenStation() {
    if (FStation) return FStation->raise(), FStation->activateWindow();
    // The targets offered are the port list's as its drop-down would show them now.
    FForm->cbCommPort_ListDropDown();
    FHost->Sync();
    const TView& v = FForm->view;
    FStation = new TStationDialogQt(
        this, StationFormOf(v), v.ports, FTitle,
        [this](const TStationForm& form) { return StationFormProblem(form, FForm->view); },
        [this](const TStationForm& form) {
            FHost->Run([this, &form] { FForm->ApplyStation(form); });
            ShowFootSwitchItem();
        });
    FStation->setAttribute(Qt::WA_DeleteOnClose);
    FStation->setWindowModality(Qt::WindowModal);
    FStation->show();
    FStation->activateWindow();
}

// The switch watched now, or no item without one.
void TMainWindow::ShowFootSwitchItem() {
    FTray->RemoveItem("mnuFootSwitch");
    if (const std::string foot = FForm->FootSwitchCaption(); !foot.empty())
        FTray->AddItem("mnuFootSwitch", QString::fromStdString(foot), [] {});
}

void TMainWindow::KeyerDone() {
    if (!FHost || FClosed) return;
    if (FHost->KeyerDone()) close();
}

void TMainWindow::BringBack() {
    if (!FClosed) FTray->Restore();
}

void TMainWindow::EndSession() {
    if (FClosed) return;
    DropLines();
    QCoreApplication::exit(0);
}

void TMainWindow::DropLines() {
    FForm->SessionEnd();
    FClosed = true;
}

}  // namespace brelvia
