/*
 * Checks that scripts survive the trip to disk and that text which is no script is refused at the
 * right stage. WriteScriptFile and ReadScriptFile work on files in a temporary folder,
 * DecodeScriptText on strings in memory. Reading has two stages, and the tables keep them apart:
 * text that does not decode into words gives NotText, while words that do not form a script give
 * NotAScript with the reason in scriptError.
 */
#include "storeforward/scripts/ScriptFile.h"

#include <gtest/gtest.h>

#include "tests/recordings/RecordingTestFiles.h"

namespace {

using scripts::ScriptFileResult;
using scripts::ScriptTextError;

std::string FileText(const std::string& path) {
    const std::vector<uint8_t> bytes = recordings::test::ReadBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

void PutText(const std::string& path, const std::string& text) {
    recordings::test::WriteBytes(path, std::vector<uint8_t>(text.begin(), text.end()));
}

TEST(ScriptFileTest, AScriptIsOneLineOfHexWithCrLf) {
    recordings::test::TempFolder folder;
    scripts::CScriptTokenCollection body;
    body.AddCommand(scripts::CScriptTokenCollection::ST_DOWNLOAD_ALL);
    body.AddCommand(scripts::CScriptTokenCollection::ST_QUERY_FREE_SPACE);
    scripts::CScriptTokenCollection script;
    script.AddFramed(body);
    const std::string path = folder / "a.sfs";
    // The old file has 26 bytes and the new one 18, so a write that did not truncate would leave
    // old bytes behind the script.
    PutText(path, "older and longer content\r\n");
    ASSERT_EQ(scripts::WriteScriptFile(path, script).kind, ScriptFileResult::Ok);
    EXPECT_EQ(FileText(path), "00010201010500FF\r\n");

    scripts::CScriptTokenCollection back;
    ASSERT_EQ(scripts::ReadScriptFile(path, back).kind, ScriptFileResult::Ok);
    EXPECT_EQ(back.Words(), script.Words());
    // The writer does not create missing folders, so the open fails.
    EXPECT_EQ(scripts::WriteScriptFile(folder / "no/such/a.sfs", script).kind, ScriptFileResult::OpenFailed);
}

TEST(ScriptFileTest, TextThatIsNoScriptIsRefusedWithWhereItStopped) {
    const struct {
        std::string text;
        ScriptTextError error;
        // Offset in characters: the start of the word that failed, or the end of the hex when the
        // digits were fine. In 000100F the second word has three digits, so decoding stops at 4.
        // The limit is 16384 words, so one word more stops at 65536.
        size_t at;
    } cases[] = {
        {"000100FF\r\n", ScriptTextError::None, 8},
        {"000100ff", ScriptTextError::None, 8},
        {"000100FF\n", ScriptTextError::None, 8},
        {"", ScriptTextError::Empty, 0},
        {"\r\n", ScriptTextError::Empty, 0},
        {"0001 00FF\r\n", ScriptTextError::NotHex, 4},
        {"0001G0FF", ScriptTextError::NotHex, 4},
        {"000100F", ScriptTextError::TruncatedWord, 4},
        {"00010201010", ScriptTextError::TruncatedWord, 8},
        {"000100FF\r\n000100FF\r\n", ScriptTextError::MoreThanOneLine, 8},
        {"000100FF\rX", ScriptTextError::MoreThanOneLine, 8},
        {std::string(4 * 16385, '0'), ScriptTextError::TooLong, 4 * 16384},
    };
    for (const auto& c : cases) {
        std::vector<uint16_t> words;
        // 99 is no expected offset, so a decoder that leaves it unset fails the check, on success
        // too.
        size_t at = 99;
        EXPECT_EQ(scripts::DecodeScriptText(c.text, words, &at), c.error) << c.text.substr(0, 20);
        EXPECT_EQ(at, c.at) << c.text.substr(0, 20);
    }
}

TEST(ScriptFileTest, FilesWithUnknownTokensOrCutShortAreNotScripts) {
    recordings::test::TempFolder folder;
    const struct {
        std::string text;
        ScriptFileResult::Kind kind;
        // Set only once the text has become words. The row of 20000 words is all valid hex, so its
        // length alone makes it NotText and this stays None.
        scripts::ScriptReadError error;
    } cases[] = {
        {"0001020100FF\r\n", ScriptFileResult::Ok, scripts::ScriptReadError::None},
        {"00010201ABCD00FF\r\n", ScriptFileResult::NotAScript, scripts::ScriptReadError::UnknownWord},
        {"000102010105", ScriptFileResult::NotAScript, scripts::ScriptReadError::Truncated},
        {"0001010A03010001030", ScriptFileResult::NotText, scripts::ScriptReadError::None},
        {std::string(4 * 20000, 'F') + "\r\n", ScriptFileResult::NotText, scripts::ScriptReadError::None},
    };
    for (const auto& c : cases) {
        const std::string path = folder / "x.sfs";
        PutText(path, c.text);
        scripts::CScriptTokenCollection script;
        const ScriptFileResult r = scripts::ReadScriptFile(path, script);
        EXPECT_EQ(r.kind, c.kind) << c.text.substr(0, 30);
        EXPECT_EQ(r.scriptError, c.error) << c.text.substr(0, 30);
    }
    scripts::CScriptTokenCollection none;
    EXPECT_EQ(scripts::ReadScriptFile(folder / "missing.sfs", none).kind, ScriptFileResult::OpenFailed);
}

}  // namespace
