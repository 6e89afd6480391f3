// The converter's control classes: four carry the VRTag property, four do not.
#include <gtest/gtest.h>

#include <memory>

#include "app/VRControls.h"

namespace tavilo {
namespace {

// Runs one tagged control class through its checks: a new instance has an empty tag, and a tag set
// by name through the Qt property system reads back the same through both VRTag() and property().
// A later setVRTag shows through property() as well, so the accessor and the property share one
// value.
template <class Control>
void ExpectTagKept() {
    Control control;
    // The non-ASCII text checks that the tag survives the trip between QString and the UTF-16
    // string that VRTag() returns.
    const QString tag = QString::fromUtf8("Nơi lưu – thẻ");
    EXPECT_TRUE(control.VRTag().empty());
    EXPECT_TRUE(control.setProperty("VRTag", tag));
    EXPECT_EQ(control.VRTag(), tag.toStdU16String());
    EXPECT_EQ(control.property("VRTag").toString(), tag);
    control.setVRTag(u"x");
    EXPECT_EQ(control.property("VRTag").toString(), QStringLiteral("x"));
}

TEST(ControlClasses, TaggedClassesKeepVRTagSetByName) {
    ExpectTagKept<TVRPageControl>();
    ExpectTagKept<TVRPanel>();
    ExpectTagKept<TVRHTMLComboBox>();
    ExpectTagKept<TVREdit>();
}

// indexOfProperty gives -1 when the class's meta-object declares no such property, so these four
// classes cannot take a VRTag by name.
TEST(ControlClasses, UntaggedClassesHaveNoVRTagProperty) {
    const std::unique_ptr<QObject> controls[] = {
        std::make_unique<TVRHeader>(), std::make_unique<TVRCheckBox>(),
        std::make_unique<TVRRadioButton>(), std::make_unique<TVRHTMLLabel>()};
    for (const auto& control : controls)
        EXPECT_EQ(control->metaObject()->indexOfProperty("VRTag"), -1)
            << control->metaObject()->className();
}

}  // namespace
}  // namespace tavilo
