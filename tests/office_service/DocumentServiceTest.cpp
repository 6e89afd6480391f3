#include <gtest/gtest.h>

#include <filesystem>

#include "ServiceTestSupport.h"

namespace {

using namespace servicetest;
using office::Family;
using office::FileFormat;

const char kRunStyles[] =
    R"(<style:style style:name="T1" style:family="text"><style:text-properties fo:font-family=".VnTime" fo:font-size="13pt"/></style:style>)"
    R"(<style:style style:name="T2" style:family="text"><style:text-properties fo:font-family=".VnArial" fo:font-size="10pt" fo:font-weight="bold"/></style:style>)";

class TextDocumentTest : public ::testing::Test {
  protected:
    std::string folder = TempFolder();
    void TearDown() override { std::filesystem::remove_all(folder); }
};

TEST_F(TextDocumentTest, SmokeWalk) {
    std::string doc = MakeFixture(folder, "a.doc",
                                  FlatText(R"(<text:p><text:span text:style-name="T1">Tieng Viet </text:span><text:span text:style-name="T2">dam</text:span></text:p>)", kRunStyles),
                                  "fodt", Family::Text, FileFormat::Word97);
    office::OfficeDocument d = Service().Load(doc, Family::Text);
    EXPECT_EQ(d.Loaded().filter, "MS Word 97");
    printf("%s\n", office::DocumentToJson(d.Loaded()).c_str());
}

}  // namespace
