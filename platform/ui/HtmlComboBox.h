// A combo box whose items are captions in the HTML subset of HtmlText.h.
//
// The drop-down list renders each item's caption; the box itself and its edit
// field show the item's plain text. itemIndex() answers as a list-and-edit combo
// does: the index of the item whose text the box shows, or -1 once the user has
// typed a text that no item has. Auto-completion is off.
#pragma once

#include <QComboBox>
#include <QStringList>

namespace ui {

class HtmlComboBox : public QComboBox {
    Q_OBJECT
  public:
    explicit HtmlComboBox(QWidget* parent = nullptr);

    void addHtmlItem(const QString& caption);
    void setHtmlItems(const QStringList& captions);  // replaces every item
    QString itemCaption(int index) const;

    // Editable (typed names allowed) or a pure pick list.
    void setEditable(bool editable);

    int itemIndex() const;
    void setItemIndex(int index);
};

}  // namespace ui
