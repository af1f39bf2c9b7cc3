/*
 * Announces text through an accessibility event on a hidden widget, and paints a progress bar from
 * a level kept apart from the bar's value.
 */
#include "app/spoken_qt.h"

#include <QAccessible>
#include <QStyleOptionProgressBar>
#include <QStylePainter>

namespace brelvia {

TSpokenNote::TSpokenNote(QWidget* parent) : QWidget(parent) {
    setObjectName("spokenNote");
    hide();
}

void TSpokenNote::Say(const QString& text) {
    // Set before the event goes out, so that the note is shown under its new name.
    setAccessibleName(text);
    QAccessibleEvent shown(this, QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&shown);
}

// QProgressBar::setValue tells screen readers of each value; the level never goes through it.
void TLevelBar::SetLevel(int level) {
    if (level == FLevel) return;
    FLevel = level;
    update();
}

void TLevelBar::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionProgressBar option;
    initStyleOption(&option);
    // The level replaces the value in the painted option alone; value() stays as it was.
    option.progress = FLevel;
    painter.drawControl(QStyle::CE_ProgressBar, option);
}

}  // namespace brelvia
