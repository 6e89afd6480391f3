// A stand-alone header control: a row of titled sections of given widths that the
// user can resize (sectionResized tells about it) but not drag into another order.
// It usually sits above a ListView whose own column headers are hidden.
#pragma once

#include <QHeaderView>

class QAbstractScrollArea;
class QStandardItemModel;

namespace ui {

class Header : public QHeaderView {
    Q_OBJECT
  public:
    explicit Header(QWidget* parent = nullptr);

    int addSection(const QString& text, int width);
    QString sectionText(int section) const;
    void setSectionText(int section, const QString& text);
    int sectionCount() const { return count(); }
    // Scrolls the sections sideways with the list below, so that the list's
    // columns stay under their titles.
    void followScrolling(QAbstractScrollArea* list);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

  private:
    QStandardItemModel* sections_;
};

}  // namespace ui
