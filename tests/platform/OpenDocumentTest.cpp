/*
 * Checks which documents and links are passed on to the opener and how its outcome is reported.
 * The fixture installs an opener that records each path and returns openerWorks, so no real viewer
 * starts. Refused input must leave the record unchanged, while accepted input arrives in it
 * unaltered and in call order.
 */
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
    // The installed opener captures this fixture, so it has to be removed before the fixture is
    // destroyed.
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
    // The spaces and the semicolon must reach the opener as part of one path, neither split nor
    // quoted.
    const std::string doc = tmp / "Guide; rm -rf x.pdf";
    std::ofstream(doc) << "%PDF";
    EXPECT_EQ(platform::OpenDocument(doc), OpenDocumentResult::Opened);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], doc);
    openerWorks = false;
    EXPECT_EQ(platform::OpenDocument(doc), OpenDocumentResult::Failed);
}

TEST_F(OpenDocumentTest, OnlyWebAndMailLinksAreOpened) {
    for (const char* url : {"https://www.example.com/a?b=c", "http://example.com", "HTTPS://EXAMPLE.COM/x",
                            "mailto:support@example.com"})
        EXPECT_TRUE(platform::OpenLink(url)) << url;
    // Besides other schemes, this covers a link with no host, links holding a space or line break,
    // and an empty string.
    for (const char* url : {"file:///etc/passwd", "javascript:alert(1)", "/usr/bin/xterm", "-e sh", "https://",
                            "http://a b", "https://a\nb", "ftp://example.com", "smb://host/share", ""})
        EXPECT_FALSE(platform::OpenLink(url)) << url;
    // Exactly the four accepted links, in order: none of the refused ones got as far as the
    // opener.
    EXPECT_EQ(opened, (std::vector<std::string>{"https://www.example.com/a?b=c", "http://example.com",
                                                "HTTPS://EXAMPLE.COM/x", "mailto:support@example.com"}));
    openerWorks = false;
    EXPECT_FALSE(platform::OpenLink("https://example.com"));
}

}  // namespace
