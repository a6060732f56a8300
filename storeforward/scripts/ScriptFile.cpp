/*
 * Moves a script between its text form and the disk, and turns that text back into words. Writing
 * encodes the script and ends the line with CR LF. Reading takes a bounded piece of the file,
 * decodes it, hands the words to the caller's collection and then has ReadScript check them as a
 * whole script. Each stage reports through ScriptFileResult, whose kind tells which of the other
 * fields holds the detail.
 */
#include "storeforward/scripts/ScriptFile.h"

#include "common/File64.h"

namespace scripts {

namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

}  // namespace

// The order of the checks decides which error is reported: text with a bad digit and a second line
// gives NotHex. Words are added only after all checks have passed, so after an error the vector is
// empty.
ScriptTextError DecodeScriptText(std::string_view text, std::vector<uint16_t>& words, size_t* at) {
    words.clear();
    size_t end = text.find_first_of("\r\n");
    std::string_view rest;
    if (end != std::string_view::npos) {
        rest = text.substr(end);
        // One line end is dropped, so "0001" with CR LF leaves rest empty. A CR without LF stays
        // in rest and counts as further text.
        if (rest.substr(0, 2) == "\r\n")
            rest.remove_prefix(2);
        else if (rest[0] == '\n')
            rest.remove_prefix(1);
        else
            rest = text.substr(end);  // a lone CR
        text = text.substr(0, end);
    }
    auto stop = [&](ScriptTextError e, size_t pos) {
        if (at)
            *at = pos;
        return e;
    };
    if (text.size() > kMaxScriptWords * 4)
        return stop(ScriptTextError::TooLong, kMaxScriptWords * 4);
    for (size_t i = 0; i < text.size(); ++i)
        if (HexValue(text[i]) < 0)
            return stop(ScriptTextError::NotHex, i);
    // Six digits give 6 - 6 % 4 = 4, the first character of the unfinished word.
    if (text.size() % 4 != 0)
        return stop(ScriptTextError::TruncatedWord, text.size() - text.size() % 4);
    if (!rest.empty())
        return stop(ScriptTextError::MoreThanOneLine, text.size());
    if (text.empty())
        return stop(ScriptTextError::Empty, 0);
    words.reserve(text.size() / 4);
    for (size_t i = 0; i < text.size(); i += 4) {
        uint16_t w = 0;
        // The first digit ends up highest: "010A" builds 0, 0x1, 0x10, 0x10A.
        for (size_t k = 0; k < 4; ++k)
            w = static_cast<uint16_t>((w << 4) | HexValue(text[i + k]));
        words.push_back(w);
    }
    return stop(ScriptTextError::None, text.size());
}

ScriptFileResult WriteScriptFile(const std::string& path, const CScriptTokenCollection& script) {
    return WriteScriptFile(path, std::string_view(script.Encode()));
}

ScriptFileResult WriteScriptFile(const std::string& path, std::string_view encoded) {
    CFile64 file;
    CFileException error;
    if (!file.Open(path, CFile64::genericWrite, CFile64::shareRead, CFile64::createAlways, &error))
        return {ScriptFileResult::OpenFailed, error.m_cause};
    const std::string line = std::string(encoded) + "\r\n";
    try {
        file.Write(line.data(), line.size());
        file.Close();
    } catch (const CFileException& e) {
        file.Abort();
        return {ScriptFileResult::WriteFailed, e.m_cause};
    }
    return {};
}

ScriptFileResult ReadScriptFile(const std::string& path, CScriptTokenCollection& script) {
    // Emptied before the file is opened, so a failed open or read leaves no words of an earlier
    // script behind.
    script.Clear();
    CFile64 file;
    CFileException error;
    if (!file.Open(path, CFile64::genericRead, CFile64::shareRead, CFile64::openExisting, &error))
        return {ScriptFileResult::OpenFailed, error.m_cause};
    std::string text;
    try {
        // A line end and one byte more tell a too-long or two-line file apart.
        const uint64_t limit = kMaxScriptWords * 4 + 3;
        const uint64_t length = file.GetLength();
        // At most 16384 * 4 + 3 = 65539 characters are read, however long the file is. The
        // comparison is done in 64 bits, before the cast to size_t.
        text.resize(static_cast<size_t>(length < limit ? length : limit));
        // Cuts the text to what was really read, so no filler characters reach the decoder.
        text.resize(file.Read(text.data(), text.size()));
        file.Close();
    } catch (const CFileException& e) {
        file.Abort();
        return {ScriptFileResult::ReadFailed, e.m_cause};
    }
    ScriptFileResult result;
    std::vector<uint16_t> words;
    result.textError = DecodeScriptText(text, words, &result.at);
    if (result.textError != ScriptTextError::None) {
        result.kind = ScriptFileResult::NotText;
        return result;
    }
    // Handed over before the check, so the caller can still show words that turn out to be no
    // whole script.
    for (const uint16_t w : words)
        script.Add(w);
    const ScriptReadResult read = ReadScript(words);
    if (read.error != ScriptReadError::None) {
        result.kind = ScriptFileResult::NotAScript;
        result.scriptError = read.error;
        result.at = read.at;
    }
    return result;
}

}  // namespace scripts
