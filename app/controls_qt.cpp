#include "app/controls_qt.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <cstdio>
#include <utility>

#include "tray/tray_qt.h"

namespace brelvia {

namespace {

void Check(QCheckBox* box, bool on) {
    const QSignalBlocker quiet(box);
    box->setChecked(on);
}

void Select(QComboBox* list, int index) {
    const QSignalBlocker quiet(list);
    list->setCurrentIndex(index);
}

void SetValue(QSpinBox* spin, int value) {
    const QSignalBlocker quiet(spin);
    spin->setValue(value);
}

}  // namespace

TViewControlsQt::TViewControlsQt(const TWidgetsQt& widgets, QString messageTitle)
    : w(widgets), FMessageTitle(std::move(messageTitle)) {
    const std::pair<TControl, QWidget*> controls[] = {
        {TControl::cbCommPort_List, w.cbCommPort_List},
        {TControl::cbRTS, w.cbRTS},
        {TControl::cbDTR, w.cbDTR},
        {TControl::cbHotKey, w.cbHotKey},
        {TControl::cbMinimizeOnStart, w.cbMinimizeOnStart},
        {TControl::btnPTT, w.btnPTT},
        {TControl::Label3, w.Label3},
        {TControl::seSensitivity, w.seSensitivity},
        {TControl::Label4, w.Label4},
        {TControl::seDelay_Level, w.seDelay_Level},
        {TControl::pbMicSignalLevel, w.pbMicSignalLevel}};
    static_assert(std::size(controls) == static_cast<size_t>(TControl::Count));
    for (const auto& [c, widget] : controls) FByControl[static_cast<size_t>(c)] = widget;
}

// Each item with its stable name (in the popup and as its tooltip).
void TViewControlsQt::ShowPorts(const std::vector<std::string>& items,
                                const std::vector<std::string>& ids) {
    QComboBox* box = w.cbCommPort_List;
    const QSignalBlocker quiet(box);
    box->clear();
    for (size_t i = 0; i < items.size(); ++i) {
        const QString id = i < ids.size() ? QString::fromStdString(ids[i]) : QString();
        box->addItem(QString::fromStdString(items[i]));
        box->setItemData(static_cast<int>(i), id, kStableNameRole);
        if (!id.isEmpty()) box->setItemData(static_cast<int>(i), id, Qt::ToolTipRole);
    }
}

// The box's tooltip is the selected port's stable name.
void TViewControlsQt::ShowPortIndex(int index) {
    Select(w.cbCommPort_List, index);
    w.cbCommPort_List->setToolTip(
        index >= 0 ? w.cbCommPort_List->itemData(index, kStableNameRole).toString() : QString());
    ShowLineTips(index);
}
void TViewControlsQt::ShowLineTips(int index) {
    const QString tip = QString::fromStdString(
        LinesTip(index >= 0 ? w.cbCommPort_List->itemText(index).toStdString() : std::string()));
    w.cbRTS->setToolTip(tip);
    w.cbDTR->setToolTip(tip);
}
void TViewControlsQt::ShowRtsChosen(bool on) {
    Check(w.cbRTS, on);
}
void TViewControlsQt::ShowDtrChosen(bool on) {
    Check(w.cbDTR, on);
}
void TViewControlsQt::ShowHotKeyIndex(int row) {
    Select(w.cbHotKey, row);
}
void TViewControlsQt::ShowMinimizeOnStart(bool on) {
    Check(w.cbMinimizeOnStart, on);
}
void TViewControlsQt::ShowVoxOn(bool on) {
    Check(w.cbEnabledVOX, on);
}
void TViewControlsQt::ShowSensitivity(int value) {
    SetValue(w.seSensitivity, value);
}
void TViewControlsQt::ShowDelayLevel(int value) {
    SetValue(w.seDelay_Level, value);
}
void TViewControlsQt::ShowMicLevel(int level) {
    w.pbMicSignalLevel->setValue(level);
}

void TViewControlsQt::ShowPttCaption(const std::string& caption) {
    w.btnPTT->setText(QString::fromStdString(caption));
}

// Black behind the text at all times; the text colour is the indicator colour.
void TViewControlsQt::ShowIndicatorColor(TColor colour) {
    QPalette pal = w.OnAIR_Label->palette();
    pal.setColor(QPalette::Window, Qt::black);
    pal.setColor(QPalette::WindowText, QColor::fromRgb(static_cast<QRgb>(colour)));
    w.OnAIR_Label->setPalette(pal);
}

void TViewControlsQt::ShowTrayImage(int index) {
    w.tray->SetIconIndex(index);
}

void TViewControlsQt::ShowHoldToTalk(bool on) {
    w.tray->SetHoldToTalk(on);
}

void TViewControlsQt::ShowTxTimeout(int seconds) {
    w.tray->SetTxTimeout(seconds);
}

// Also said on stderr: without a tray host the message shows nowhere else.
void TViewControlsQt::ShowTrayMessage(const std::string& text) {
    std::fprintf(stderr, "brelvia: %s\n", text.c_str());
    w.tray->ShowMessage(FMessageTitle, QString::fromStdString(text));
}

void TViewControlsQt::ShowEnabled(TControl control, bool enabled) {
    FByControl[static_cast<size_t>(control)]->setEnabled(enabled);
}

}  // namespace brelvia
