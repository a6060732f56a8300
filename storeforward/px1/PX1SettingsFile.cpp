/*
 * Stores the settings as the lines the dialect builds and reads such lines back through the parser
 * that takes the unit's replies. Saving builds all lines before it touches the disk, writes them
 * to a second file and renames that over the target, so a failure up to the rename leaves the old
 * file as it was. Loading reads a bounded number of bytes, splits them at line feeds and applies
 * the lines one by one to the caller's settings, so lines absent from the file leave their values
 * alone.
 */
#include "storeforward/px1/PX1SettingsFile.h"

#include "common/File64.h"
#include "common/TextEncoding.h"
#include "common/TextHelpers.h"
#include "platform/FileHandle.h"
#include "storeforward/px1/PX1Dialect.h"

namespace px1 {

namespace {

constexpr unsigned kOwnerOnly = 0600;
// Far more than any settings file holds: a larger file is read no further.
constexpr uint64_t kMaxFileBytes = 1 << 20;
constexpr size_t kMaxLine = 4096;

bool IsNetworkKeyword(const std::string& keyword) {
    return keyword == "FTP" || keyword == "PPP" || keyword == "SEGSIZE" || keyword == "NOT";
}

// Goes on after the inserted text, so a replacement is not searched again. The text to find must
// not be empty, as an empty one matches at every position.
void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
    for (size_t pos = 0; (pos = text.find(from, pos)) != std::string::npos; pos += to.size())
        text.replace(pos, from.size(), to);
}

}  // namespace

PX1FileResult SavePX1SettingsFile(const std::string& path, const PX1Settings& settings, bool networkRight) {
    const PX1Lines lines = BuildSettingsFileLines(settings, networkRight);
    if (!lines.Ok())
        return {PX1FileResult::Refused, 0, lines.refused};
    // Written beside the file under another name, then put in its place, so
    // that the secrets it holds are never in a file others can read.
    const std::string part = path + ".part";
    // A part file left by an interrupted save has to go first, because the open below asks for a
    // new file and the owner-only mode is given at creation.
    platform::RemoveFile(part);
    CFile64 file;
    CFileException error;
    if (!file.Open(part, CFile64::genericWrite, CFile64::shareNone, CFile64::createNew, &error,
                   CFile64::attributeNormal, kOwnerOnly))
        return {PX1FileResult::OpenFailed, error.m_cause};
    try {
        for (const std::string& line : lines.lines) {
            const std::string bytes = text::EncodeText8(line);
            file.Write(bytes.data(), bytes.size());
        }
        // Closed inside the try, so that an error raised on closing counts as a failed write and
        // the rename is not reached.
        file.Close();
    } catch (const CFileException& e) {
        file.Abort();
        platform::RemoveFile(part);
        return {PX1FileResult::WriteFailed, e.m_cause};
    }
    int osError = 0;
    if (!platform::RenameFile(part, path, &osError)) {
        platform::RemoveFile(part);
        return {PX1FileResult::WriteFailed, CFileException::OsErrorToCause(osError)};
    }
    return {};
}

PX1FileResult LoadPX1SettingsFile(const std::string& path, PX1Settings& settings, bool networkRight) {
    CFile64 file;
    CFileException error;
    if (!file.Open(path, CFile64::genericRead, CFile64::shareRead, CFile64::openExisting, &error))
        return {PX1FileResult::OpenFailed, error.m_cause};
    std::string bytes;
    PX1FileResult result;
    try {
        const uint64_t length = file.GetLength();
        bytes.resize(static_cast<size_t>(length < kMaxFileBytes ? length : kMaxFileBytes));
        // Cut to the count really read, which may be below the length asked for.
        bytes.resize(file.Read(bytes.data(), bytes.size()));
        file.Close();
    } catch (const CFileException& e) {
        file.Abort();
        result = {PX1FileResult::ReadFailed, e.m_cause};
    }
    for (size_t start = 0; start < bytes.size();) {
        size_t end = bytes.find('\n', start);
        // A last line without a line feed is still taken; start then lies past the end and the
        // loop stops.
        if (end == std::string::npos)
            end = bytes.size();
        std::string line = bytes.substr(start, end - start);
        start = end + 1;
        if (line.size() > kMaxLine)
            continue;
        line = text::DecodeText8(line);
        // Saved lines carry the command talker, while the parser is given the reply talker.
        ReplaceAll(line, "$KSC,", "$KSA,");
        while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r'))
            line.pop_back();
        // Tested on the trimmed line, so that a trailing CR cannot keep a keyword at its end from
        // matching.
        if (!networkRight && IsNetworkKeyword(GetField(line, 2)))
            continue;
        if (ParsePX1Reply(line, settings).applied)
            ++result.linesApplied;
    }
    return result;
}

}  // namespace px1
