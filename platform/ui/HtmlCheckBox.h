// A check box and a radio button whose captions are written in the HTML subset of
// HtmlText.h. Qt's own buttons draw plain text only, so these draw the indicator
// through the style and the caption themselves; a click anywhere on the control,
// caption included, toggles it. The plain button text stays empty so that no "&"
// of a caption turns into a keyboard shortcut.
#pragma once

#include <QCheckBox>
#include <QRadioButton>

#include "ui/HtmlDocument.h"

namespace ui {

class HtmlCheckBox : public QCheckBox {
    Q_OBJECT
  public:
    explicit HtmlCheckBox(QWidget* parent = nullptr);
    HtmlCheckBox(const QString& caption, QWidget* parent = nullptr);

    void setCaption(const QString& caption);
    const QString& caption() const { return document_.caption(); }
    QString plainText() const { return document_.plainText(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

  protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;
    void changeEvent(QEvent* event) override;

  private:
    HtmlDocument document_;
};

class HtmlRadioButton : public QRadioButton {
    Q_OBJECT
  public:
    explicit HtmlRadioButton(QWidget* parent = nullptr);
    HtmlRadioButton(const QString& caption, QWidget* parent = nullptr);

    void setCaption(const QString& caption);
    const QString& caption() const { return document_.caption(); }
    QString plainText() const { return document_.plainText(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

  protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;
    void changeEvent(QEvent* event) override;

  private:
    HtmlDocument document_;
};

}  // namespace ui
