/*
 * Clamps positions set through setPosition into the bar's current range before passing them to
 * QProgressBar.
 */
#include "ui/ProgressBar.h"

#include <algorithm>

namespace ui {

ProgressBar::ProgressBar(QWidget* parent) : QProgressBar(parent) {
    QProgressBar::setValue(minimum());
}

void ProgressBar::setPosition(int position) {
    QProgressBar::setValue(std::clamp(position, minimum(), maximum()));
}

}  // namespace ui
