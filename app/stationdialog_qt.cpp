/*
 * Edits a private copy of the station form: the fields on screen write each change straight into
 * FForm, so the copy is current whenever a button is pressed. Adding or removing a row changes the
 * row list and rebuilds the grid, because the row controls hold references into that list. OK
 * passes the copy to FCheck and, when nothing is wrong, to FApply before it closes; Cancel closes
 * without passing it on. What lies outside the grid is built once, and the tab order is chained
 * anew after each rebuild.
 */
#include "app/stationdialog_qt.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>
#include <utility>

#include "app/language_qt.h"
#include "core/messages.h"

namespace brelvia {

namespace {

// Joins the row's name to the column's, each translated by itself, so that a screen reader can
// tell a control from the same one in another row.
QString RowControlName(size_t row, const char* column) {
    return TranslatedReport(StationRowName(row)) + " " + TranslatedReport(column);
}

// Returns the control with its own type, so that a call can wrap its creation.
template <class W>
W* Named(W* w, size_t row, const char* column) {
    w->setAccessibleName(RowControlName(row, column));
    w->setToolTip(RowControlName(row, column));
    return w;
}

// A tick of a row that writes into `field`.
QCheckBox* Tick(QWidget* parent, bool& field) {
    auto* box = new QCheckBox(parent);
    box->setChecked(field);
    // Connected after setChecked, so filling in the tick writes nothing back. `field` is held by
    // reference and must stay in place for as long as the box can be toggled.
    QObject::connect(box, &QCheckBox::toggled, box, [&field](bool on) { field = on; });
    return box;
}

// A short text box that keeps `field` equal to what is typed, with no check of the text here;
// FCheck sees it on OK. textEdited reports the operator's edits, not text set by the program.
QLineEdit* Edit(QWidget* parent, std::string& field) {
    auto* edit = new QLineEdit(QString::fromStdString(field), parent);
    edit->setMaximumWidth(60);
    QObject::connect(edit, &QLineEdit::textEdited, edit,
                     [&field](const QString& text) { field = text.toStdString(); });
    return edit;
}

// An editable box offering `targets`: what is typed stays as typed, since a completion would
// turn "ttyUSB1" into a listed name.
QComboBox* TargetCombo(QWidget* parent, const std::vector<std::string>& targets,
                       const std::string& text, bool unread) {
    auto* box = new QComboBox(parent);
    // Has to come first: the completer and the free text below belong to the line edit that this
    // creates.
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setCompleter(nullptr);
    box->setMinimumContentsLength(16);
    for (const std::string& t : targets) box->addItem(QString::fromStdString(t));
    // Set after the items, because the first item added to an empty box becomes current: with
    // "COM3" listed and a blank `text`, the box would otherwise show COM3.
    box->setCurrentText(QString::fromStdString(text));
    if (unread) box->setAccessibleDescription(TranslatedReport(kStationUnread));
    return box;
}

// The controls of a row after its label: target, four ticks, pin, tick, lead, tail, remove.
constexpr size_t kRowControls = 10;

// The own target's ticks, with the labels "RTS low", "DTR low", "GPIO low".
constexpr size_t kOwnColumns[] = {2, 4, 6};

}  // namespace

// Builds the lasting controls from top to bottom and fills the rows last, since ShowRows enables
// FAdd and chains the tab order through the controls made here.
TStationDialogQt::TStationDialogQt(QWidget* window, const TStationForm& form,
                                   std::vector<std::string> targets, QString title, TCheck check,
                                   TApply apply)
    : QDialog(window),
      FForm(form),
      FTargets(std::move(targets)),
      FTitle(std::move(title)),
      FCheck(std::move(check)),
      FApply(std::move(apply)) {
    setWindowTitle(TranslatedReport(kStationTitle));
    auto* layout = new QVBoxLayout(this);
    FRowsArea = new QWidget(this);
    FGrid = new QGridLayout(FRowsArea);
    layout->addWidget(FRowsArea);
    FAdd = new QPushButton("&" + TranslatedReport(kStationAdd), this);
    // With auto-default left on, a focused Add would take Enter away from OK. Cancel and the rows'
    // Remove buttons are set the same way.
    FAdd->setAutoDefault(false);
    connect(FAdd, &QPushButton::clicked, this, [this] { Add(); });
    layout->addWidget(FAdd, 0, Qt::AlignLeft);

    auto* tail = new QHBoxLayout;
    auto* tailLabel = new QLabel(TranslatedReport(msg::kStationPttTailLabel), this);
    FPttTail = Edit(this, FForm.pttTail);
    tailLabel->setBuddy(FPttTail);
    // The spoken name is the translated text without its last character.
    FPttTail->setAccessibleName(TranslatedReport(kStationPttTail).chopped(1));
    tail->addWidget(tailLabel);
    tail->addWidget(FPttTail);
    tail->addStretch();
    layout->addLayout(tail);

    auto* own = new QGroupBox(TranslatedReport(kStationOwn), this);
    auto* ownRow = new QHBoxLayout(own);
    // In the order of kOwnColumns, which picks the labels: fields[1], dtrLow, gets column 4.
    bool* fields[] = {&FForm.rtsLow, &FForm.dtrLow, &FForm.gpioLow};
    for (size_t i = 0; i < 3; ++i) {
        FOwn[i] = Tick(own, *fields[i]);
        FOwn[i]->setText(TranslatedReport(kStationColumns[kOwnColumns[i]]));
        ownRow->addWidget(FOwn[i]);
    }
    layout->addWidget(own);
    layout->addWidget(FootSwitchBox());

    auto* buttons = new QHBoxLayout;
    FOk = new QPushButton("&OK", this);
    FOk->setDefault(true);
    FCancel = new QPushButton(TranslatedReport(msg::kCancel), this);
    FCancel->setAutoDefault(false);
    connect(FOk, &QPushButton::clicked, this, [this] { Ok(); });
    connect(FCancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addStretch();
    buttons->addWidget(FOk);
    buttons->addWidget(FCancel);
    layout->addLayout(buttons);
    ShowRows();
}

// Has to follow every change in the number of rows: the old controls are bound to rows by
// reference or by number, so none of them is kept.
void TStationDialogQt::ShowRows() {
    // Gone once the event that changed the rows (a click of a row's Remove) has returned.
    FRowWidgets.clear();
    // takeAt gives up the layout item but not its widget, so both are disposed of: the item at
    // once, the widget hidden now and deleted later.
    while (QLayoutItem* item = FGrid->takeAt(0)) {
        if (QWidget* w = item->widget()) w->hide(), w->deleteLater();
        delete item;
    }
    // Grid column 0 is left to the row labels, so heading c and controls[c] of a row both stand in
    // grid column c + 1.
    for (size_t c = 0; c < std::size(kStationColumns); ++c)
        FGrid->addWidget(new QLabel(TranslatedReport(kStationColumns[c]), FRowsArea), 0,
                         static_cast<int>(c) + 1);
    for (size_t i = 0; i < FForm.rows.size(); ++i) AddRowControls(i);
    FAdd->setEnabled(!StationFormFull(FForm));
    SetTabOrder();
}

// Binds the controls to FForm.rows[i] by reference, so a change to the row list must be followed
// by ShowRows. The controls are collected in tab order and must number kRowControls, since Add
// counts back by it.
void TStationDialogQt::AddRowControls(size_t i) {
    TStationRow& row = FForm.rows[i];
    auto* label = new QLabel(TranslatedReport(StationRowName(i)), FRowsArea);
    QComboBox* target = TargetBox(i);
    label->setBuddy(target);
    if (row.unread) label->setToolTip(TranslatedReport(kStationUnread));
    std::vector<QWidget*> controls = {target};
    // In the order of columns 1 to 4, so that ticks[c] is named by kStationColumns[c + 1].
    bool* ticks[] = {&row.rts, &row.rtsLow, &row.dtr, &row.dtrLow};
    for (size_t c = 0; c < 4; ++c)
        controls.push_back(Named(Tick(FRowsArea, *ticks[c]), i, kStationColumns[c + 1]));
    auto* pin = Named(new QComboBox(FRowsArea), i, kStationColumns[5]);
    pin->addItem(TranslatedReport(kStationNoPin));
    for (int p = kGpioPinMin; p <= kGpioPinMax; ++p) pin->addItem(QString("GPIO%1").arg(p));
    // The list position serves as the pin number, with 0 for no pin; this holds only while
    // kGpioPinMin is 1. It is set before the connection, so showing the row does not write to it.
    pin->setCurrentIndex(row.gpioPin);
    connect(pin, &QComboBox::currentIndexChanged, this, [&row](int p) { row.gpioPin = p; });
    controls.push_back(pin);
    controls.push_back(Named(Tick(FRowsArea, row.gpioLow), i, kStationColumns[6]));
    controls.push_back(Named(Edit(FRowsArea, row.lead), i, kStationColumns[7]));
    controls.push_back(Named(Edit(FRowsArea, row.tail), i, kStationColumns[8]));
    auto* remove =
        Named(new QPushButton(TranslatedReport(kStationRemove), FRowsArea), i, kStationRemove);
    remove->setAutoDefault(false);
    // The number is captured by value and stays right because a removal remakes the rows' controls
    // with fresh numbers.
    connect(remove, &QPushButton::clicked, this, [this, i] { Remove(i); });
    controls.push_back(remove);
    const int r = static_cast<int>(i) + 1;
    FGrid->addWidget(label, r, 0);
    for (size_t c = 0; c < controls.size(); ++c)
        FGrid->addWidget(controls[c], r, static_cast<int>(c) + 1);
    FRowWidgets.insert(FRowWidgets.end(), controls.begin(), controls.end());
}

QComboBox* TStationDialogQt::TargetBox(size_t i) {
    TStationRow& row = FForm.rows[i];
    auto* target =
        Named(TargetCombo(FRowsArea, FTargets, row.target, row.unread), i, kStationColumns[0]);
    // Connected once TargetCombo has set its text, so the items that become current while the box
    // is filled do not overwrite row.target.
    connect(target, &QComboBox::currentTextChanged, this,
            [&row](const QString& text) { row.target = text.toStdString(); });
    return target;
}

// The foot switch's port (blank for none), status line, polarity and power, on one line.
QWidget* TStationDialogQt::FootSwitchBox() {
    // A member of the form itself and not of its row list, so the references below survive the
    // rebuilding of the rows.
    TFootSwitchRow& row = FForm.footSwitch;
    auto* box = new QGroupBox(TranslatedReport(kFootSwitchName), this);
    auto* line = new QHBoxLayout(box);
    const auto named = [](QWidget* w, const char* column) {
        const QString name = TranslatedReport(kFootSwitchName) + " " + TranslatedReport(column);
        w->setAccessibleName(name);
        w->setToolTip(name);
        return w;
    };
    QComboBox* port = TargetCombo(box, FTargets, row.target, row.unread);
    connect(port, &QComboBox::currentTextChanged, this,
            [&row](const QString& text) { row.target = text.toStdString(); });
    auto* label = new QLabel("&" + TranslatedReport(kFootSwitchColumns[0]) + ":", box);
    label->setBuddy(port);
    auto* status = new QComboBox(box);
    for (const char* l : kFootSwitchLines) status->addItem(l);
    status->setCurrentIndex(row.line);
    connect(status, &QComboBox::currentIndexChanged, this, [&row](int l) { row.line = l; });
    QCheckBox* low = Tick(box, row.activeLow);
    low->setText(TranslatedReport(kFootSwitchColumns[2]));
    QCheckBox* power = Tick(box, row.power);
    power->setText(TranslatedReport(kFootSwitchColumns[3]));
    FFootSwitch = {named(port, kFootSwitchColumns[0]), named(status, kFootSwitchColumns[1]),
                   named(low, kFootSwitchColumns[2]), named(power, kFootSwitchColumns[3])};
    line->addWidget(label);
    for (QWidget* w : FFootSwitch) line->addWidget(w);
    line->addStretch();
    return box;
}

void TStationDialogQt::SetTabOrder() {
    // Rebuilt row controls are new widgets, which Qt puts at the end of the focus chain, behind
    // Cancel. Linking neighbours pair by pair brings them back to the front.
    std::vector<QWidget*> order = FRowWidgets;
    order.push_back(FAdd);
    order.push_back(FPttTail);
    for (QCheckBox* box : FOwn) order.push_back(box);
    order.insert(order.end(), FFootSwitch.begin(), FFootSwitch.end());
    order.push_back(FOk);
    order.push_back(FCancel);
    for (size_t i = 1; i < order.size(); ++i) setTabOrder(order[i - 1], order[i]);
}

void TStationDialogQt::Add() {
    if (StationFormFull(FForm)) return;
    FForm.rows.push_back(NewStationRow());
    ShowRows();
    // The new row's target is the first of the last ten controls: with two rows there are 20, and
    // index 10 gets the focus.
    FRowWidgets[FRowWidgets.size() - kRowControls]->setFocus();
    adjustSize();
}

// The button that was clicked goes away with its row, so the focus moves to the first row's
// target, or to Add when no row is left.
void TStationDialogQt::Remove(size_t i) {
    if (i >= FForm.rows.size()) return;
    FForm.rows.erase(FForm.rows.begin() + static_cast<std::ptrdiff_t>(i));
    ShowRows();
    (FRowWidgets.empty() ? static_cast<QWidget*>(FAdd) : FRowWidgets.front())->setFocus();
    adjustSize();
}

// FApply runs before accept, so the form has been handed over by the time the dialog finishes.
// With a problem neither runs, and the operator's entries stay as they are.
void TStationDialogQt::Ok() {
    const std::string problem = FCheck(FForm);
    if (problem.empty()) {
        FApply(FForm);
        accept();
        return;
    }
    // Said without a loop of its own; the dialog stays open to be put right.
    auto* box = new QMessageBox(QMessageBox::Warning, FTitle, TranslatedReport(problem),
                                QMessageBox::Ok, this);
    // open returns at once, so the box outlives this call and has to free itself when it is
    // closed.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

}  // namespace brelvia
