// The converter's own control classes: the GUI layer's controls under the names
// the converter's forms are built from. Four of them carry VRTag, a free
// wide-string tag for whoever lays the forms out; nothing reads it.
//
// VRTag is a Qt property, so it is set by name like any other stored setting
// (setProperty("VRTag", ...)); the classes without it have no such property.
#pragma once

#include <QLineEdit>
#include <QString>
#include <string>

#include "ui/Header.h"
#include "ui/HtmlCheckBox.h"
#include "ui/HtmlComboBox.h"
#include "ui/HtmlLabel.h"
#include "ui/PageControl.h"
#include "ui/Panel.h"

namespace tavilo {

// The tag's storage, shared by the four tagged classes.
class VRTagged {
  public:
    const std::u16string& VRTag() const { return vrTag_; }
    void setVRTag(std::u16string tag) { vrTag_ = std::move(tag); }

    // The property's accessors.
    QString vrTagText() const;
    void setVrTagText(const QString& tag);

  private:
    std::u16string vrTag_;
};

class TVRPageControl : public ui::PageControl, public VRTagged {
    Q_OBJECT
    Q_PROPERTY(QString VRTag READ vrTagText WRITE setVrTagText)
  public:
    using ui::PageControl::PageControl;
};

class TVRPanel : public ui::Panel, public VRTagged {
    Q_OBJECT
    Q_PROPERTY(QString VRTag READ vrTagText WRITE setVrTagText)
  public:
    using ui::Panel::Panel;
};

class TVRHeader : public ui::Header {
    Q_OBJECT
  public:
    using ui::Header::Header;
};

class TVRHTMLComboBox : public ui::HtmlComboBox, public VRTagged {
    Q_OBJECT
    Q_PROPERTY(QString VRTag READ vrTagText WRITE setVrTagText)
  public:
    using ui::HtmlComboBox::HtmlComboBox;
};

class TVRCheckBox : public ui::HtmlCheckBox {
    Q_OBJECT
  public:
    using ui::HtmlCheckBox::HtmlCheckBox;
};

class TVREdit : public QLineEdit, public VRTagged {
    Q_OBJECT
    Q_PROPERTY(QString VRTag READ vrTagText WRITE setVrTagText)
  public:
    using QLineEdit::QLineEdit;
};

class TVRRadioButton : public ui::HtmlRadioButton {
    Q_OBJECT
  public:
    using ui::HtmlRadioButton::HtmlRadioButton;
};

class TVRHTMLLabel : public ui::HtmlLabel {
    Q_OBJECT
  public:
    using ui::HtmlLabel::HtmlLabel;
};

}  // namespace tavilo
