#include "platform/OpenDocument.h"

#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include "tests/platform/TempFolder.h"

namespace {

using platform::OpenDocumentResult;

class OpenDocumentTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::SetDocumentOpener([this](const std::string& path) {
            opened.push_back(path);
            return openerWorks;
        });
    }
    void TearDown() override { platform::SetDocumentOpener(nullptr); }
    platform_test::TempFolder tmp;
    std::vector<std::string> opened;
    bool openerWorks = true;
};

TEST_F(OpenDocumentTest, MissingFilesAndFoldersAreNotFoundAndNotOpened) {
    EXPECT_EQ(platform::OpenDocument(tmp / "absent.pdf"), OpenDocumentResult::NotFound);
    EXPECT_EQ(platform::OpenDocument(tmp.Path()), OpenDocumentResult::NotFound);
    EXPECT_EQ(platform::OpenDocument(""), OpenDocumentResult::NotFound);
    EXPECT_TRUE(opened.empty());
}

TEST_F(OpenDocumentTest, ExistingFileGoesToTheOpenerAndItsFailureIsReported) {
    const std::string doc = tmp / "Guide; rm -rf x.pdf";
    std::ofstream(doc) << "%PDF";
    EXPECT_EQ(platform::OpenDocument(doc), OpenDocumentResult::Opened);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], doc);
    openerWorks = false;
    EXPECT_EQ(platform::OpenDocument(doc), OpenDocumentResult::Failed);
}

}  // namespace
