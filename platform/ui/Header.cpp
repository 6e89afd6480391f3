/*
 * A QHeaderView with no view of its own. Its sections are the columns of a private
 * QStandardItemModel with no rows, so adding a section inserts a column, and a title is that
 * column's horizontal header data. followScrolling keeps the header's offset in step with a list's
 * horizontal scroll bar.
 */
#include "ui/Header.h"

#include <QAbstractScrollArea>
#include <QScrollBar>
#include <QStandardItemModel>

namespace ui {

Header::Header(QWidget* parent)
    : QHeaderView(Qt::Horizontal, parent), sections_(new QStandardItemModel(0, 0, this)) {
    setModel(sections_);
    setSectionsMovable(false);
    setSectionsClickable(false);
    setStretchLastSection(false);
    setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setSectionResizeMode(QHeaderView::Interactive);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

int Header::addSection(const QString& text, int width) {
    // A new section goes at the end, so its index is the count before the insert: 0 for the first.
    const int section = sections_->columnCount();
    sections_->insertColumns(section, 1);
    sections_->setHeaderData(section, Qt::Horizontal, text);
    resizeSection(section, width);
    return section;
}

QString Header::sectionText(int section) const {
    return sections_->headerData(section, Qt::Horizontal).toString();
}

void Header::setSectionText(int section, const QString& text) {
    sections_->setHeaderData(section, Qt::Horizontal, text);
}

void Header::followScrolling(QAbstractScrollArea* list) {
    connect(list->horizontalScrollBar(), &QScrollBar::valueChanged, this,
            [this](int value) { setOffset(value); });
}

QSize Header::sizeHint() const {
    // A header without a view measures its sections itself.
    const QSize hint = QHeaderView::sizeHint();
    // The width is the total length of all sections.
    return {length(), hint.height()};
}

QSize Header::minimumSizeHint() const {
    // One row of titles, not the minimum of a scroll area.
    return {0, sizeHint().height()};
}

}  // namespace ui
