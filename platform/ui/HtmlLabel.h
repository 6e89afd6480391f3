// A label whose caption is written in the HTML subset of HtmlText.h.
#pragma once

#include <QLabel>

#include "ui/HtmlDocument.h"

namespace ui {

class HtmlLabel : public QLabel {
    Q_OBJECT
  public:
    explicit HtmlLabel(QWidget* parent = nullptr);
    HtmlLabel(const QString& caption, QWidget* parent = nullptr);

    // The caption as stored (with its tags and references); the label shows it rendered.
    void setCaption(const QString& caption);
    const QString& caption() const { return caption_; }
    // What the user reads.
    QString plainText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

  protected:
    // A caption with underlined text is drawn here (see HtmlDocument.h); any
    // other is QLabel's.
    void paintEvent(QPaintEvent* event) override;

  private:
    QString caption_;
    HtmlDocument document_;
};

}  // namespace ui
