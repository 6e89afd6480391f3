/*
 * Builds real .ppt fixtures and reads them back through the document service. MakePresentationFile
 * writes a flat ODF presentation beside the target path, loads it as a presentation and stores it
 * as PowerPoint 97. ReadBack loads a stored file again and returns its document model, and
 * StoryWithText looks up a story in that model. FlatDeck attaches kDeckStyles, so pages passed to
 * it can name the styles T1, T2, T3, P1 and G1.
 */
#include "PresentationFiles.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "ServiceTestSupport.h"
#include "office/service/DocumentService.h"

namespace ppttest {

const char kDeckStyles[] =
    R"(<style:style style:name="T1" style:family="text"><style:text-properties fo:font-family=".VnTime" fo:font-size="20pt"/></style:style>)"
    R"(<style:style style:name="T2" style:family="text"><style:text-properties fo:font-family="VNI-Times" fo:font-size="20pt"/></style:style>)"
    R"(<style:style style:name="T3" style:family="text"><style:text-properties fo:font-family="Arial" fo:font-size="20pt"/></style:style>)"
    R"(<style:style style:name="P1" style:family="paragraph"><style:text-properties fo:font-family=".VnTime" fo:font-size="20pt"/></style:style>)"
    R"(<style:style style:name="G1" style:family="graphic"><style:text-properties fo:font-family=".VnTime" fo:font-size="20pt"/></style:style>)";

std::string FlatDeck(const std::string& pages) {
    return servicetest::FlatPresentation(pages, kDeckStyles);
}

void MakePresentationFile(const std::string& hostPath, const std::string& flatDeck) {
    // The source is the target path with ".fodp" appended, so "a.ppt" gets "a.ppt.fodp" beside it,
    // and the source is left on disk.
    const std::string source = hostPath + ".fodp";
    // Missing parent folders are created first; folders that already exist are no error.
    std::filesystem::create_directories(std::filesystem::path(hostPath).parent_path());
    servicetest::WriteFile(source, flatDeck);
    office::OfficeDocument document =
        office::DocumentService::Instance().Load(source, office::Family::Presentation);
    // No changes are passed, so the loaded presentation is only stored in the new format.
    document.Save({}, hostPath, office::FileFormat::PowerPoint97);
}

office::Document ReadBack(const std::string& hostPath) {
    return office::DocumentService::Instance()
        .Load(hostPath, office::Family::Presentation)
        .Loaded();
}

// Only a story whose whole text matches counts. When several stories hold the same text the first
// one in document order wins, and nullptr means none matched.
const office::Story* StoryWithText(const office::Document& document, std::u16string_view text) {
    for (const office::Story& story : document.stories)
        if (story.Text() == text) return &story;
    return nullptr;
}

}  // namespace ppttest
