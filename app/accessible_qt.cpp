/*
 * Gives combo boxes an accessibility object that answers from the live widget and keeps no copy of
 * its state. Qt asks the installed factory when it needs an object's interface; the factory builds
 * the adapter for a combo box and declines everything else.
 */
#include "app/accessible_qt.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>

namespace brelvia {

namespace {

class TAccessibleDropDown : public QAccessibleWidget {
public:
    explicit TAccessibleDropDown(QComboBox* box) : QAccessibleWidget(box, QAccessible::ComboBox) {}

    QString text(QAccessible::Text t) const override {
        // A box without an accessible name falls through to Qt's own answer at the end.
        if (t == QAccessible::Name && !Box()->accessibleName().isEmpty())
            return Box()->accessibleName();
        if (t == QAccessible::Value || t == QAccessible::Description) return Box()->currentText();
        return QAccessibleWidget::text(t);
    }
    // The list it drops down, as Qt's own drop-down has it.
    int childCount() const override { return 1; }
    QAccessibleInterface* child(int index) const override {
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
    QComboBox* Box() const { return static_cast<QComboBox*>(widget()); }
};

QAccessibleInterface* DropDownFactory(const QString&, QObject* object) {
    // Null leaves the object to Qt's other factories; the cast also accepts classes derived from
    // QComboBox.
    auto* box = qobject_cast<QComboBox*>(object);
    return box ? new TAccessibleDropDown(box) : nullptr;
}

}  // namespace

void InstallAccessibleDropDowns() {
    QAccessible::installFactory(&DropDownFactory);
}

}  // namespace brelvia
