// What the window tells a screen reader by itself, and what it leaves to be read when asked.
//
// A label's change of name is not spoken by Orca (it drops name changes of labels, and speaks
// those of other objects only while they have the focus, which the on-air indicator never has),
// and Qt 6.4 sends the object instead of the new name with the change. What Orca speaks whatever
// has the focus is a notification being shown: TSpokenNote is one, hidden, shown anew for each
// text it says.
//
// The level bar changes with every block of sound; Orca reads a progress bar's value by itself
// every 10 s while it changes. TLevelBar paints its level without telling screen readers of
// the change, so the bar is read only when the operator asks for it.
#pragma once

#include <QProgressBar>
#include <QString>
#include <QWidget>

namespace brelvia {

class TSpokenNote : public QWidget {
public:
    // Hidden: nothing of it shows in `parent`.
    explicit TSpokenNote(QWidget* parent);
    void Say(const QString& text);
};

class TLevelBar : public QProgressBar {
public:
    using QProgressBar::QProgressBar;
    void SetLevel(int level);
    int Level() const { return FLevel; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int FLevel = 0;
};

}  // namespace brelvia
