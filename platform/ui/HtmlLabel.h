// A label whose caption is written in the HTML subset of HtmlText.h.
#pragma once

#include <QLabel>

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

  private:
    QString caption_;
};

}  // namespace ui
