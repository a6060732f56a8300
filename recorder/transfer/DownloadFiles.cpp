/*
 * Names, writes and inspects the files of a downloaded recording: its numbered segment files and
 * the text log beside them. BuildRecordingFileNames gives the base from which the segment and log
 * names follow. DownloadFiles holds one open segment with its log, so Open comes before any write,
 * and a leftover segment is either started anew or cut to whole pages before pages are appended.
 * Segment errors go back to the caller with a reason, while a failed log write only ends the log.
 * The free functions work from the folder contents; CheckChainForResume yields the identity that
 * ContinuesRecording later compares with the first page fetched.
 */
#include "recorder/transfer/DownloadFiles.h"

#include <algorithm>
#include <cmath>

#include "common/File64.h"
#include "common/SafeFileName.h"
#include "language/ids.h"
#include "platform/FileHandle.h"
#include "platform/FolderListing.h"
#include "platform/Format.h"
#include "platform/StringTable.h"
#include "recorder/app/SettingsKeyTable.h"

namespace recorder {

using platform::LoadResString;
using platform::StrPrintf;
using recordings::kPageSize;

// The size test keeps a lone "/" whole, since an empty string would no longer mean the root.
std::string TrimFolder(const std::string& folder) {
    std::string out = folder;
    while (out.size() > 1 && (out.back() == '/' || out.back() == '\\')) out.pop_back();
    return out;
}

std::string SafeNamePart(const std::string& name) { return SafeFileNamePart(name); }

namespace {
// Where the safe forms equal the input, prefix "ward", id "12" and number 7 give "ward.12.7". The
// emptiness test is made on the safe prefix, so one that is reduced to nothing leaves no leading
// dot.
std::string NameStem(const std::string& prefix, const std::string& recorderId, uint32_t number) {
    const std::string id = SafeNamePart(recorderId);
    const std::string safePrefix = SafeFilePrefix(prefix);
    if (safePrefix.empty()) return StrPrintf("%s.%u", id.c_str(), number);
    return StrPrintf("%s.%s.%u", safePrefix.c_str(), id.c_str(), number);
}

// An empty folder gives the bare name, and the root gets no second slash.
std::string JoinFolder(const std::string& folder, const std::string& name) {
    const std::string f = TrimFolder(folder);
    if (f.empty()) return name;
    if (f == "/") return "/" + name;
    return f + "/" + name;
}

std::string FileNamePart(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// "/x/a" gives "/x", "/a" gives "/", and a name without a slash gives ".".
std::string FolderPart(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string(".") : (slash == 0 ? std::string("/") : path.substr(0, slash));
}
}  // namespace

// With folders "/d" and "/w" and the stem "12.7", the base is "/d/12.7", the log "/d/12.7.txt" and
// the wave name "/w/12.7.wav". Despite its name, waveBase already has its extension.
RecordingFileNames BuildRecordingFileNames(const std::string& downloadFolder, const std::string& decryptFolder,
                                           const std::string& prefix, const std::string& recorderId,
                                           uint32_t number) {
    RecordingFileNames names;
    const std::string stem = NameStem(prefix, recorderId, number);
    names.base = JoinFolder(downloadFolder, stem);
    names.log = names.base + ".txt";
    names.waveBase = JoinFolder(decryptFolder, stem) + ".wav";
    return names;
}

namespace {
// The system's text is used only for a positive error code. Open starts with -1, so a failure that
// sets no code falls back to the exception's own text.
std::string ReasonOf(const CFileException& error) {
    return error.m_lOsError > 0 ? platform::ErrorText(error.m_lOsError) : std::string(error.what());
}
}  // namespace

bool DownloadFiles::Open(const std::string& segmentPath, const std::string& logPath, std::string* failedPath,
                         std::string* reason) {
    Close();
    m_segmentPath = segmentPath;
    CFileException error(CFileException::genericException, -1);
    // Follows the file being opened, so that a failure is reported under the right path.
    const std::string* failed = &segmentPath;
    bool ok = m_segment.Open(segmentPath, &error) == recordings::RecordingResult::Ok;
    if (ok) {
        failed = &logPath;
        // modeNoTruncate keeps the log of an earlier download, and the seek to the end below makes
        // new lines follow the old ones.
        ok = m_log.Open(logPath,
                        CStdioFile::modeWrite | CStdioFile::modeCreate | CStdioFile::modeNoTruncate |
                            CStdioFile::shareDenyNone | CStdioFile::typeText | CStdioFile::modeOwnerOnly,
                        &error);
    }
    if (ok) {
        try {
            m_log.SeekToEnd();
        } catch (const CFileException& e) {
            error = e;
            ok = false;
        }
    }
    if (!ok) {
        // If the segment opened but the log did not, the segment is closed too, so a failed Open
        // leaves neither file open.
        Close();
        if (failedPath) *failedPath = *failed;
        if (reason) *reason = ReasonOf(error);
    }
    return ok;
}

// Can be called again or with nothing open. The flush stands inside the try so that a late write
// error ends in Abort instead of leaving this function as an exception.
void DownloadFiles::Close() {
    if (m_segment.IsOpen()) m_segment.Close();
    if (m_log.IsOpen()) {
        try {
            m_log.Flush();
            m_log.Close();
        } catch (const CFileException&) {
            m_log.Abort();
        }
    }
}

uint64_t DownloadFiles::SegmentLength() { return m_segment.Length(); }

namespace {
bool Written(recordings::RecordingResult result, const CFileException& error, std::string* reason) {
    if (result == recordings::RecordingResult::Ok) return true;
    if (reason) *reason = error.what();
    return false;
}
}  // namespace

bool DownloadFiles::StartSegment(std::string* reason) {
    // A leftover file of the same number must not keep its old pages.
    CFileException error(CFileException::invalidFile, -1, m_segmentPath);
    return Written(m_segment.StartAnew(&error), error, reason);
}

bool DownloadFiles::AppendPages(const uint8_t* data, size_t bytes, std::string* reason) {
    CFileException error(CFileException::invalidFile, -1, m_segmentPath);
    return Written(m_segment.WritePages(std::span<const uint8_t>(data, bytes), &error), error, reason);
}

// Needed before appending to a file with a torn last page, or the pages after it would no longer
// start on page boundaries.
bool DownloadFiles::TruncateToWholePages() {
    return m_segment.CutToWholePages() == recordings::RecordingResult::Ok;
}

// Does nothing without an open log. After a failed write the log is given up and later calls
// return at once, so log trouble does not stop the download.
void DownloadFiles::Log(const std::string& text) {
    if (!m_log.IsOpen()) return;
    try {
        m_log.WriteString(text);
    } catch (const CFileException&) {
        m_log.Abort();
    }
}

void DownloadFiles::WriteDownloadLogHead(const DownloadRow& row, const std::string& recorderId) {
    std::string head = LoadResString(ids::IDS_DOWNLOAD_LOG) + "\r\n\r\n";
    // The id padded to five characters with zeros in front, as the log has always had it.
    const std::string paddedId = std::string(recorderId.size() < 5 ? 5 - recorderId.size() : 0, '0') + recorderId;
    head += StrPrintf("%s: %s\r\n", LoadResString(ids::IDS_REPORT_RECORDER).c_str(), paddedId.c_str());
    head += StrPrintf("%s: %u\r\n", LoadResString(ids::IDS_REPORT_RECORDING_NUMBER).c_str(), row.number);
    head += StrPrintf("%s: %u Hz\r\n", LoadResString(ids::IDS_REPORT_SAMPLE_RATE).c_str(), row.sampleRate);
    head += StrPrintf("%s: %u\r\n", LoadResString(ids::IDS_REPORT_BITS).c_str(), static_cast<unsigned>(row.bits));
    head += StrPrintf("%s: %u\r\n\r\n", LoadResString(ids::IDS_REPORT_CHANNELS).c_str(), static_cast<unsigned>(row.channels));
    const DateTime& t = row.start;
    head += StrPrintf("%s: %04d/%02d/%02d %02d:%02d:%02d\r\n", LoadResString(ids::IDS_DOWNLOAD_RECORDING_START).c_str(), t.Year(), t.Month(),
                      t.Day(), t.Hour(), t.Minute(), t.Second());
    // Rounds to the nearest second and turns a negative length into 0: 3725.5 becomes 3726 and
    // prints as 1:02:06.
    const int64_t seconds = static_cast<int64_t>(std::floor(std::max(0.0, row.durationSeconds) + 0.5));
    head += StrPrintf("%s: %.0f:%02d:%02d\r\n", LoadResString(ids::IDS_REPORT_RECORDING_LENGTH).c_str(), static_cast<double>(seconds / 3600),
                      static_cast<int>(seconds / 60 % 60), static_cast<int>(seconds % 60));
    head += LoadResString(ids::IDS_REPORT_RULE) + "\r\n\r\n";
    head += LoadResString(ids::IDS_SEGMENT_FILES) + "\r\n\r\n" + LoadResString(ids::IDS_DOWNLOAD_LOG_RULE) + "\r\n";
    Log(head);
}

void DownloadFiles::WriteSegmentNameLine(const std::string& path) {
    Log(StrPrintf("%s: %s\r\n", LoadResString(ids::IDS_SEGMENT_FILE).c_str(), FileNamePart(path).c_str()));
}

// Finds the segments by listing the folder, so gaps in the numbering do not hide later files. The
// result is sorted because the listing order is not relied on.
std::vector<uint32_t> SegmentNumbersOnDisk(const std::string& base) {
    std::vector<uint32_t> numbers;
    const std::string stem = FileNamePart(base) + ".";
    for (const std::string& name : platform::ListFileNames(FolderPart(base))) {
        // Seven is the shortest ending, three digits and ".ix2": with the stem "12.7." the name
        // "12.7.001.ix2" just fits.
        if (name.size() < stem.size() + 7 || name.compare(0, stem.size(), stem) != 0) continue;
        if (name.compare(name.size() - 4, 4, ".ix2") != 0) continue;
        const std::string digits = name.substr(stem.size(), name.size() - stem.size() - 4);
        // At most nine digits keeps the value below 2^32, and with digits only stoul cannot throw.
        if (digits.size() < 3 || digits.size() > 9 ||
            !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        const uint32_t n = static_cast<uint32_t>(std::stoul(digits));
        // Only the names the writer gives: at least three digits, no spare zeros.
        if (n == 0 || recordings::SegmentFileName(base, n) != JoinFolder(FolderPart(base), name)) continue;
        numbers.push_back(n);
    }
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

// Deletes from the highest number down and the log last, so a failure midway leaves the lower
// segments in place without a new gap. Files already removed stay removed, failed names the one
// that could not be, and a missing log is no error.
bool DeleteRecordingFiles(const std::string& base, const std::string& log, std::string* failed) {
    std::vector<uint32_t> numbers = SegmentNumbersOnDisk(base);
    for (auto it = numbers.rbegin(); it != numbers.rend(); ++it) {
        const std::string name = recordings::SegmentFileName(base, *it);
        if (!platform::RemoveFile(name)) {
            if (failed) *failed = name;
            return false;
        }
    }
    if (platform::FileExists(log) && !platform::RemoveFile(log)) {
        if (failed) *failed = log;
        return false;
    }
    return true;
}

// Matches the first segment of the recording with no prefix or with one that ends in a dot. For
// the tail "12.7.001.ix2", "ward.12.7.001.ix2" matches but "112.7.001.ix2" does not, as that
// belongs to another recorder. The first match in listing order wins.
std::optional<std::string> FindAnyPrefixBase(const std::string& folder, const std::string& recorderId,
                                             uint32_t number) {
    const std::string tail = StrPrintf("%s.%u.001.ix2", SafeNamePart(recorderId).c_str(), number);
    for (const std::string& name : platform::ListFileNames(TrimFolder(folder))) {
        const bool match = name == tail || (name.size() > tail.size() + 1 &&
                                            name.compare(name.size() - tail.size(), tail.size(), tail) == 0 &&
                                            name[name.size() - tail.size() - 1] == '.');
        // Eight is the length of ".001.ix2", so what remains is the base name.
        if (match) return JoinFolder(folder, name.substr(0, name.size() - 8));
    }
    return std::nullopt;
}

int64_t CountDownloadedPages(const std::string& downloadFolder, const std::string& prefix,
                             const std::string& recorderId, uint32_t number, bool anyPrefix) {
    // Only the base is used here, so the download folder also stands in for the decrypt folder.
    const RecordingFileNames names = BuildRecordingFileNames(downloadFolder, downloadFolder, prefix, recorderId, number);
    recordings::SegmentScan scan;
    if (recordings::CIx2::ScanSegments(names.base, scan)) return scan.audioPages;
    // The name with the current prefix is tried first; other prefixes count only if the caller
    // allows them.
    if (!anyPrefix) return 0;
    const auto base = FindAnyPrefixBase(downloadFolder, recorderId, number);
    if (base && recordings::CIx2::ScanSegments(*base, scan)) return scan.audioPages;
    return 0;
}

namespace {
// The index pages hold data only when hasIndex is set, and lastAudio only when audioPages is above
// 0.
struct SegmentPages {
    bool hasIndex = false;
    recordings::RecordingPage index[3] = {};
    int64_t audioPages = 0;
    recordings::RecordingPage lastAudio = {};
};

// Reads a segment as its whole pages give it; a torn page at its end is
// left on disk (the resume cuts it, a skipped recording keeps it).
bool ReadSegment(const std::string& path, SegmentPages& out) {
    CFile64 file;
    if (!file.Open(path, CFile64::genericRead, CFile64::shareRead | CFile64::shareWrite, CFile64::openExisting))
        return false;
    try {
        const uint64_t length = WholePageLength(file.GetLength());
        out.audioPages = recordings::SegmentAudioPages(length);
        // A file too short for its index is still a successful read; the caller decides whether
        // that is allowed at this place in the chain.
        out.hasIndex = length >= recordings::kIx2AudioOffset;
        if (out.hasIndex) {
            for (size_t i = 0; i < 3; ++i) {
                file.Seek(recordings::kIx2IndexOffsets[i], CFile64::begin);
                if (file.Read(out.index[i].data(), kPageSize) != kPageSize) return false;
            }
        }
        if (out.audioPages > 0) {
            file.Seek(recordings::kIx2AudioOffset + uint64_t(out.audioPages - 1) * kPageSize, CFile64::begin);
            if (file.Read(out.lastAudio.data(), kPageSize) != kPageSize) return false;
        }
        file.Close();
        return true;
    } catch (const CFileException&) {
        file.Abort();
        return false;
    }
}

// The sequence number is left out because it differs from page to page; callers compare it
// themselves.
bool SameRecording(const recordings::PageTrailer& a, const ResumeIdentity& id) {
    return a.recordingNumber == id.number && a.serial == id.serial && a.startTime == id.start;
}
}  // namespace

// Reads the index pages of each segment and the last audio page, not the pages between. A file
// that cannot be read counts as Foreign, like one of another recording. If no segment has its
// index, the result is Ok and the identity is left as constructed.
ChainCheck CheckChainForResume(const std::string& base, const recordings::SegmentScan& scan, uint32_t number,
                               int64_t listedPages, ResumeIdentity* identity) {
    // More than the recording holds: whatever it is, going on from its end
    // would ask the recorder for pages behind the recording's last.
    if (scan.audioPages > listedPages) return ChainCheck::Foreign;
    ResumeIdentity id;
    bool haveId = false;
    int64_t audioPages = 0;
    recordings::RecordingPage lastAudio{};
    for (uint32_t s = 1; s <= scan.segments; ++s) {
        SegmentPages seg;
        if (!ReadSegment(recordings::SegmentFileName(base, s), seg)) return ChainCheck::Foreign;
        if (!seg.hasIndex) {
            // Only the last segment may be cut short before its pages.
            if (s != scan.segments) return ChainCheck::Foreign;
            continue;
        }
        const auto first = recordings::PageTrailer::Read(seg.index[1]);
        const auto last = recordings::PageTrailer::Read(seg.index[2]);
        if (!haveId) {
            // Taken from the first segment that has an index and then required of all of them. The
            // first sequence comes from one index page and the other fields from another, so the
            // check below also proves that the two agree.
            id = {last.recordingNumber, last.serial, last.startTime, first.sequence};
            haveId = true;
            // Only the low 16 bits of the number are compared.
            if (id.number != static_cast<uint16_t>(number)) return ChainCheck::Foreign;
        }
        // The index of a later segment must repeat the first sequence of the whole recording, not
        // that of its own first page.
        if (!SameRecording(first, id) || !SameRecording(last, id) || first.sequence != id.firstSequence)
            return ChainCheck::Foreign;
        if (seg.audioPages > 0) {
            audioPages += seg.audioPages;
            // Overwritten by each segment with audio, so the loop ends with the last audio page of
            // the chain.
            lastAudio = seg.lastAudio;
        }
    }
    if (audioPages > 0) {
        const auto t = recordings::PageTrailer::Read(lastAudio);
        // Sequence numbers run without gaps: with first sequence 100 and 240 audio pages, the last
        // page must carry 339. This shows up a missing or surplus page that the index pages cannot
        // reveal. The sum is made in 64 bits so that it cannot wrap.
        if (!SameRecording(t, id) || int64_t{t.sequence} != int64_t{id.firstSequence} + audioPages - 1)
            return ChainCheck::Foreign;
    }
    if (identity) *identity = id;
    return ChainCheck::Ok;
}

// Holds the first page fetched against the identity from CheckChainForResume: with first sequence
// 100 and 240 pages done, it must carry 340, one more than the last page on disk.
bool ContinuesRecording(const ResumeIdentity& identity, recordings::PageBytes firstPage, int64_t pagesDone) {
    const auto t = recordings::PageTrailer::Read(firstPage);
    return SameRecording(t, identity) && int64_t{t.sequence} == int64_t{identity.firstSequence} + pagesDone;
}

}  // namespace recorder
