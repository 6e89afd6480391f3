// A page control: QTabWidget whose tab row can be hidden, so that a wizard shows
// one page at a time and moves between pages in code. currentChanged fires for
// every change of the shown page, also when it is set in code.
#pragma once

#include <QTabWidget>

namespace ui {

class PageControl : public QTabWidget {
    Q_OBJECT
  public:
    explicit PageControl(QWidget* parent = nullptr);

    // With the tabs hidden the pages have no frame either.
    void setShowTabs(bool show);
    bool showTabs() const;
};

}  // namespace ui
