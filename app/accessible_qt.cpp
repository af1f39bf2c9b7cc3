/*
 * Gives Qt the objects that answer a screen reader for drop-downs, level bars and spoken notes.
 * InstallAccessibleControls registers ControlFactory, which Qt calls with an object that needs an
 * accessible interface; the factory chooses by the object's type. The two classes here keep no
 * copy of what they report: each answer is read from the widget when asked.
 */
#include "app/accessible_qt.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>

#include "app/spoken_qt.h"

namespace brelvia {

namespace {

class TAccessibleDropDown : public QAccessibleWidget {
public:
    explicit TAccessibleDropDown(QComboBox* box) : QAccessibleWidget(box, QAccessible::ComboBox) {}

    QString text(QAccessible::Text t) const override {
        // With no accessible name set, Qt's own naming answers below.
        if (t == QAccessible::Name && !Box()->accessibleName().isEmpty())
            return Box()->accessibleName();
        if (t == QAccessible::Value || t == QAccessible::Description) return Box()->currentText();
        return QAccessibleWidget::text(t);
    }
    // The list it drops down, as Qt's own drop-down has it.
    int childCount() const override { return 1; }
    QAccessibleInterface* child(int index) const override {
        // The view is the single child, at index 0; indexOfChild must agree with this, or a reader
        // walking up and down the tree gets lost.
        return index == 0 ? QAccessible::queryAccessibleInterface(Box()->view()) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        return child && child->object() == Box()->view() ? 0 : -1;
    }
    QStringList actionNames() const override { return {showMenuAction(), pressAction()}; }
    void doAction(const QString& name) override {
        if (name == showMenuAction() || name == pressAction()) Box()->showPopup();
    }

private:
    // The cast holds because the constructor takes nothing but a QComboBox.
    QComboBox* Box() const { return static_cast<QComboBox*>(widget()); }
};

// A level a screen reader reads when asked; TLevelBar tells it of no change.
class TAccessibleLevelBar : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit TAccessibleLevelBar(TLevelBar* bar)
        : QAccessibleWidget(bar, QAccessible::ProgressBar) {}

    void* interface_cast(QAccessible::InterfaceType t) override {
        // The result travels as void*, so the cast to the second base must come first: it adjusts
        // the pointer to that base's part of the object.
        if (t == QAccessible::ValueInterface) return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }
    QVariant currentValue() const override { return Bar()->Level(); }
    void setCurrentValue(const QVariant&) override {}  // shown, never set by the reader
    QVariant maximumValue() const override { return Bar()->maximum(); }
    QVariant minimumValue() const override { return Bar()->minimum(); }
    QVariant minimumStepSize() const override { return 0; }

private:
    TLevelBar* Bar() const { return static_cast<TLevelBar*>(widget()); }
};

QAccessibleInterface* ControlFactory(const QString&, QObject* object) {
    if (auto* box = qobject_cast<QComboBox*>(object)) return new TAccessibleDropDown(box);
    if (auto* bar = dynamic_cast<TLevelBar*>(object)) return new TAccessibleLevelBar(bar);
    if (auto* note = dynamic_cast<TSpokenNote*>(object))
        return new QAccessibleWidget(note, QAccessible::Notification);
    // Null leaves the object to Qt's other factories.
    return nullptr;
}

}  // namespace

void InstallAccessibleControls() {
    QAccessible::installFactory(&ControlFactory);
}

}  // namespace brelvia
