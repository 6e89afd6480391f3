#include "ui/PageControl.h"

#include <QTabBar>

namespace ui {

PageControl::PageControl(QWidget* parent) : QTabWidget(parent) {}

void PageControl::setShowTabs(bool show) {
    tabBar()->setVisible(show);
    setDocumentMode(!show);
    // The control hands its focus to the tab row; with the row hidden that
    // hand-over goes nowhere and Tab would stop on the control for good.
    setFocusPolicy(show ? Qt::TabFocus : Qt::NoFocus);
}

bool PageControl::showTabs() const {
    return !tabBar()->isHidden();
}

}  // namespace ui
