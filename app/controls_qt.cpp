/*
 * Puts the view's values into the Qt widgets and the tray icon. Most setters convert a value and
 * pass it to one widget; those for check boxes, lists and spin boxes block the widget's signals
 * meanwhile, so that a change made by the program does not come back as the user's. The port
 * setters build on one another: ShowPorts fills the list and stores the stable names, and
 * ShowPortIndex then reads the tooltips from it. Reports are translated here, just before they are
 * shown.
 */
#include "app/controls_qt.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStringList>
#include <cstdio>
#include <utility>

#include "app/language_qt.h"
#include "app/spoken_qt.h"
#include "tray/micmenu.h"
#include "tray/tray_qt.h"

namespace brelvia {

namespace {

// The blocker restores the previous signal state when it goes out of scope, so it must stay a
// named local that outlives the change.
void Check(QCheckBox* box, bool on) {
    const QSignalBlocker quiet(box);
    box->setChecked(on);
}

// An index of -1 leaves the list with nothing selected.
void Select(QComboBox* list, int index) {
    const QSignalBlocker quiet(list);
    list->setCurrentIndex(index);
}

// QSpinBox pulls a value outside its range to the nearest limit; with signals blocked, the caller
// is not told of that.
void SetValue(QSpinBox* spin, int value) {
    const QSignalBlocker quiet(spin);
    spin->setValue(value);
}

}  // namespace

// Copies the widget pointers, not the widgets, which must outlive this object. The state note is
// made a child of the indicator's parent, so Qt deletes it with that parent.
TViewControlsQt::TViewControlsQt(const TWidgetsQt& widgets, QString messageTitle)
    : FWidgets(widgets),
      FMessageTitle(std::move(messageTitle)),
      FStateNote(new TSpokenNote(widgets.OnAIR_Label->parentWidget())) {
    // The pairs may stand in any order, since each names its own slot.
    const std::pair<TControl, QWidget*> controls[] = {
        {TControl::cbCommPort_List, FWidgets.cbCommPort_List},
        {TControl::cbRTS, FWidgets.cbRTS},
        {TControl::cbDTR, FWidgets.cbDTR},
        {TControl::cbHotKey, FWidgets.cbHotKey},
        {TControl::cbMinimizeOnStart, FWidgets.cbMinimizeOnStart},
        {TControl::btnPTT, FWidgets.btnPTT},
        {TControl::Label3, FWidgets.Label3},
        {TControl::seSensitivity, FWidgets.seSensitivity},
        {TControl::Label4, FWidgets.Label4},
        {TControl::seDelay_Level, FWidgets.seDelay_Level},
        {TControl::pbMicSignalLevel, FWidgets.pbMicSignalLevel}};
    // Stops the build when a control is added to TControl without a row here, which would leave
    // its pointer unset for ShowEnabled. It checks the number only: a control listed twice in
    // place of another would pass.
    static_assert(std::size(controls) == static_cast<size_t>(TControl::Count));
    for (const auto& [c, widget] : controls) FByControl[static_cast<size_t>(c)] = widget;
}

// Each item with its stable name (in the popup and as its tooltip).
void TViewControlsQt::ShowPorts(const std::vector<std::string>& items,
                                const std::vector<std::string>& ids) {
    QComboBox* box = FWidgets.cbCommPort_List;
    // Clearing and refilling move the current index, and Qt may select the first item added to an
    // empty box. Nobody hears of it, so ShowPortIndex must follow to show the real selection.
    const QSignalBlocker quiet(box);
    box->clear();
    for (size_t i = 0; i < items.size(); ++i) {
        // `ids` may be shorter than `items`: with three items and two ids, the third item gets an
        // empty name and no tooltip.
        const QString id = i < ids.size() ? QString::fromStdString(ids[i]) : QString();
        box->addItem(QString::fromStdString(items[i]));
        box->setItemData(static_cast<int>(i), id, kStableNameRole);
        if (!id.isEmpty()) box->setItemData(static_cast<int>(i), id, Qt::ToolTipRole);
    }
}

// The box's tooltip is the selected port's stable name.
void TViewControlsQt::ShowPortIndex(int index) {
    Select(FWidgets.cbCommPort_List, index);
    FWidgets.cbCommPort_List->setToolTip(
        index >= 0 ? FWidgets.cbCommPort_List->itemData(index, kStableNameRole).toString()
                   : QString());
    // The line hints depend on the selected port, so they are renewed with each selection.
    ShowLineTips(index);
}
void TViewControlsQt::ShowLineTips(int index) {
    // No selection is passed to LinesTip as an empty port name.
    const QString tip = QString::fromStdString(LinesTip(
        index >= 0 ? FWidgets.cbCommPort_List->itemText(index).toStdString() : std::string()));
    FWidgets.cbRTS->setToolTip(tip);
    FWidgets.cbDTR->setToolTip(tip);
}
void TViewControlsQt::ShowRtsChosen(bool on) {
    Check(FWidgets.cbRTS, on);
}
void TViewControlsQt::ShowDtrChosen(bool on) {
    Check(FWidgets.cbDTR, on);
}
void TViewControlsQt::ShowHotKeyIndex(int row) {
    Select(FWidgets.cbHotKey, row);
}
// Rebuilds the rows after the first kHotKeyCount: the learned key at index kHotKeyCount if there
// is one, then the row for learning a key, always last. The removals can move the selection
// unheard, so the index has to be shown again afterwards where it matters.
void TViewControlsQt::ShowLearnedKey(const std::string& name) {
    QComboBox* box = FWidgets.cbHotKey;
    const QSignalBlocker quiet(box);
    while (box->count() > kHotKeyCount) box->removeItem(kHotKeyCount);
    if (!name.empty()) box->addItem(QString::fromStdString(name));
    box->addItem(kLearnKeyRow);
}
void TViewControlsQt::ShowMinimizeOnStart(bool on) {
    Check(FWidgets.cbMinimizeOnStart, on);
}
void TViewControlsQt::ShowVoxOn(bool on) {
    Check(FWidgets.cbEnabledVOX, on);
}
void TViewControlsQt::ShowSensitivity(int value) {
    SetValue(FWidgets.seSensitivity, value);
}
void TViewControlsQt::ShowDelayLevel(int value) {
    SetValue(FWidgets.seDelay_Level, value);
}
void TViewControlsQt::ShowMicLevel(int level) {
    FWidgets.pbMicSignalLevel->SetLevel(level);
}

void TViewControlsQt::ShowPttCaption(const std::string& caption) {
    FWidgets.btnPTT->setText(QString::fromStdString(caption));
}

// Black behind the text at all times; the text colour is the indicator colour. A screen reader
// reads the state in the indicator's name, and is told each change by the state note.
void TViewControlsQt::ShowIndicatorColor(TColor colour) {
    // Lime alone counts as on the air; any other colour is read out as released.
    const bool onAir = colour == TColor::clLime;
    FWidgets.OnAIR_Label->setAccessibleName(
        TranslatedReport(onAir ? kIndicatorOnAir : kIndicatorReleased));
    // The first call only sets the name and colour. From the second on each call speaks, even if
    // the colour is the same as before.
    if (FStateShown) FStateNote->Say(QString::fromUtf8(onAir ? kSaidOnAir : kSaidReleased));
    FStateShown = true;
    // The palette is a copy: the label changes only when it is set back.
    QPalette pal = FWidgets.OnAIR_Label->palette();
    pal.setColor(QPalette::Window, Qt::black);
    pal.setColor(QPalette::WindowText, QColor::fromRgb(static_cast<QRgb>(colour)));
    FWidgets.OnAIR_Label->setPalette(pal);
}

void TViewControlsQt::ShowTrayImage(int index) {
    FWidgets.tray->SetIconIndex(index);
}

void TViewControlsQt::ShowHoldToTalk(bool on) {
    FWidgets.tray->SetHoldToTalk(on);
}

void TViewControlsQt::ShowTxTimeout(int seconds) {
    FWidgets.tray->SetTxTimeout(seconds);
}

void TViewControlsQt::ShowMicrophones(const TWaveInDevices& inputs, const std::string& chosen) {
    FWidgets.tray->SetMicrophones(MicrophoneMenu(inputs, chosen));
}

// A screen reader reads the description beside the bar's name.
void TViewControlsQt::ShowMicHeard(const std::string& text) {
    const QString heard = TranslatedReport(text);
    // The tooltip replaces the whole earlier one, so the fixed hint is put in front each time.
    FWidgets.pbMicSignalLevel->setToolTip(QString::fromUtf8(kMicLevelHint) + "\n" + heard);
    FWidgets.pbMicSignalLevel->setAccessibleDescription(heard);
}

// The selector's hint, in the reports' language, line by line as the messages are.
void TViewControlsQt::ShowHotKeyNote(const std::string& text) {
    QStringList lines;
    // Each line is translated as a message of its own, and empty lines are dropped. An empty text
    // clears the tooltip.
    for (const QString& line : QString::fromStdString(text).split('\n', Qt::SkipEmptyParts))
        lines << TranslatedReport(line.toStdString());
    FWidgets.cbHotKey->setToolTip(lines.join('\n'));
}

// Also said on stderr: without a tray host the message shows nowhere else. In the reports'
// language, as the boxes are.
void TViewControlsQt::ShowTrayMessage(const std::string& text) {
    const QString shown = TranslatedReport(text);
    std::fprintf(stderr, "brelvia: %s\n", qUtf8Printable(shown));
    FWidgets.tray->ShowMessage(FMessageTitle, shown);
}

void TViewControlsQt::ShowEnabled(TControl control, bool enabled) {
    // `control` must be a real control, not Count, which lies one past the end of the array.
    FByControl[static_cast<size_t>(control)]->setEnabled(enabled);
}

}  // namespace brelvia
