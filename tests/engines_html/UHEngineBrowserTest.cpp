// A real browser reads the converted pages: the Vietnamese text it renders is
// the text the engine meant to write.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "EngineTestState.h"
#include "engines/UHEngine.h"

namespace tavilo {
namespace {

constexpr const char* kChromium = "/usr/bin/chromium";

// The page's DOM as the browser built it, serialised by the browser.
std::string DumpDom(const std::filesystem::path& page, const std::filesystem::path& profile) {
    const std::string command = std::string(kChromium) +
                                " --headless --no-sandbox --disable-gpu --no-first-run"
                                " --disable-background-networking --disable-component-update"
                                " --disable-sync --user-data-dir='" +
                                profile.string() + "' --dump-dom 'file://" + page.string() +
                                "' 2>/dev/null";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe) return {};
    std::string dom;
    std::array<char, 4096> buffer{};
    while (std::size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe.get()))
        dom.append(buffer.data(), n);
    return dom;
}

class HtmlBrowserTest : public testing::EngineTest {
  protected:
    void SetUp() override {
        if (access(kChromium, X_OK) != 0) GTEST_SKIP() << "chromium is not installed";
        EngineTest::SetUp();
        useSourceKind(kKindNone);
    }

    std::string renderConverted(const std::string& fixture) {
        const std::string path = backupFile(fixture, testing::ReadTestData("pages/" + fixture));
        EXPECT_TRUE(ConvertHtmlFile(path));
        return DumpDom(host("C:\\" + fixture), hostRoot() / "chromium-profile");
    }
};

TEST_F(HtmlBrowserTest, RendersTheConvertedTcvn3Page) {
    const std::string dom = renderConverted("word97_tcvn3.htm");
    ASSERT_NE(dom.find("<body"), std::string::npos) << dom;
    EXPECT_NE(dom.find("CỘNG HÒA &amp; ©"), std::string::npos) << dom;
    EXPECT_NE(dom.find("Việt Nam &amp; thế giới"), std::string::npos) << dom;
    EXPECT_NE(dom.find("đại"), std::string::npos) << dom;
    EXPECT_NE(dom.find("face=\"Times New Roman\""), std::string::npos) << dom;
}

// Written by hand: cells, a closing tag with a blank and a body font left open.
TEST_F(HtmlBrowserTest, RendersTheConvertedHandWrittenTable) {
    std::string dom = renderConverted("handwritten_cells_tcvn3.htm");
    ASSERT_NE(dom.find("<body"), std::string::npos) << dom;
    std::erase(dom, '\n');  // every tag of the converted page stands on a line of its own
    for (const char* text : {"<td><font face=\"Times New Roman\" size=\"2\">Hà Nội</font></td>",
                             "<td><font face=\"Times New Roman\">Việt Nam</font></td>",
                             "<td><font face=\"Times New Roman\">CỘNG HÒA</font></td>",
                             "<td>Arial text</td>", "<font face=\"Times New Roman\">Tiếng Việt"})
        EXPECT_NE(dom.find(text), std::string::npos) << text << " in " << dom;
}

TEST_F(HtmlBrowserTest, RendersTheConvertedUtf8Page) {
    const std::string dom = renderConverted("word2000_utf8.htm");
    ASSERT_NE(dom.find("<body"), std::string::npos) << dom;
    EXPECT_NE(dom.find("CỘNG HÒA"), std::string::npos) << dom;
    EXPECT_NE(dom.find("Việt Nam"), std::string::npos) << dom;
    EXPECT_NE(dom.find("đại học"), std::string::npos) << dom;
}

}  // namespace
}  // namespace tavilo
