// A push button whose caption may hold numeric character references and the
// other markup of HtmlText.h; it shows the caption's plain text. The caption as
// stored stays readable, since forms compare it to tell their state.
#pragma once

#include <QPushButton>

namespace ui {

class GraphicButton : public QPushButton {
    Q_OBJECT
  public:
    explicit GraphicButton(QWidget* parent = nullptr);
    GraphicButton(const QString& caption, QWidget* parent = nullptr);

    void setCaption(const QString& caption);
    const QString& caption() const { return caption_; }

  private:
    QString caption_;
};

}  // namespace ui
