// A progress bar whose position behaves like the Windows control's: a position
// beyond the range is set to the nearest end (QProgressBar ignores it and keeps
// the old value), and a new bar starts at its minimum, not in the "reset" state.
#pragma once

#include <QProgressBar>

namespace ui {

class ProgressBar : public QProgressBar {
    Q_OBJECT
  public:
    explicit ProgressBar(QWidget* parent = nullptr);

    void setPosition(int position);
    int position() const { return value(); }
    // Hides QProgressBar::setValue, so that a call through this class clamps too.
    void setValue(int position) { setPosition(position); }
};

}  // namespace ui
