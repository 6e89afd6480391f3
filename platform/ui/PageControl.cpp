#include "ui/PageControl.h"

#include <QTabBar>

namespace ui {

PageControl::PageControl(QWidget* parent) : QTabWidget(parent) {}

void PageControl::setShowTabs(bool show) {
    tabBar()->setVisible(show);
    setDocumentMode(!show);
}

bool PageControl::showTabs() const {
    return !tabBar()->isHidden();
}

}  // namespace ui
