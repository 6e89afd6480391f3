// A panel: a plain container that can also show a one-line caption of its own
// (used as a status line), drawn at the alignment given, centred by default.
#pragma once

#include <QFrame>

namespace ui {

class Panel : public QFrame {
    Q_OBJECT
  public:
    explicit Panel(QWidget* parent = nullptr);

    void setCaption(const QString& caption);
    const QString& caption() const { return caption_; }
    void setAlignment(Qt::Alignment alignment);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QString caption_;
    Qt::Alignment alignment_ = Qt::AlignCenter;
};

}  // namespace ui
