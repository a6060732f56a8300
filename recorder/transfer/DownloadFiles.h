#pragma once
// What a recorder download keeps on disk: the file names of a recording,
// its IX2 segment files and its download log, the pages already on disk,
// and the checks a resume makes of them.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/DateTime.h"
#include "common/StdioFile.h"
#include "recordings/Ix2File.h"
#include "recordings/RecordingPage.h"

namespace recorder {

// What a download needs of a row of the recording list.
struct DownloadRow {
    uint32_t number = 0;
    int64_t pages = 0;
    int64_t pagesDownloaded = 0;
    int64_t badPages = 0;
    int64_t firstPageAddress = 0;
    uint32_t sampleRate = 0;
    int bits = 0;
    int channels = 0;
    DateTime start;
    double durationSeconds = 0;
    int64_t ix2Size = 0;
    int64_t waveSize = 0;
};

// A folder setting without its trailing separators.
std::string TrimFolder(const std::string& folder);
// A device-given name as it may appear in a file name: separators, "..",
// control and wildcard characters replaced; a name without them is kept.
std::string SafeNamePart(const std::string& name);

struct RecordingFileNames {
    std::string base;      // "<folder>/<prefix>.<id>.<n>" or "<folder>/<id>.<n>"
    std::string log;       // base + ".txt"
    std::string waveBase;  // the same in the conversion folder + ".wav"
};
RecordingFileNames BuildRecordingFileNames(const std::string& downloadFolder, const std::string& decryptFolder,
                                           const std::string& prefix, const std::string& recorderId,
                                           uint32_t number);

// The open segment file and download log of the recording being downloaded.
class DownloadFiles {
public:
    // Opens (creating when missing) the segment file and the log, both
    // positioned at their ends. On failure neither stays open, and the file
    // that failed and the system's reason are handed back when asked for.
    bool Open(const std::string& segmentPath, const std::string& logPath, std::string* failedPath = nullptr,
              std::string* reason = nullptr);
    void Close();
    bool IsSegmentOpen() const { return m_segment.IsOpen(); }
    bool IsLogOpen() const { return m_log.IsOpen(); }
    const std::string& SegmentPath() const { return m_segmentPath; }
    uint64_t SegmentLength();

    // Empties the segment file and writes its 128 zero header bytes; false
    // with the cause in reason when that fails.
    bool StartSegment(std::string* reason);
    // Whole pages; false with the cause in reason when they cannot be written.
    bool AppendPages(const uint8_t* data, size_t bytes, std::string* reason);
    // Cuts a trailing partial page off the segment file; false when that fails.
    bool TruncateToWholePages();

    // A log line that cannot be written is dropped; the download goes on.
    void Log(const std::string& text);
    void WriteDownloadLogHead(const DownloadRow& row, const std::string& recorderId);
    void WriteSegmentNameLine(const std::string& path);

private:
    recordings::Ix2SegmentWriter m_segment;
    CStdioFile m_log;
    std::string m_segmentPath;
};

using recordings::WholePageLength;

// The segment numbers of "<base>.NNN.ix2" present on disk, ascending.
std::vector<uint32_t> SegmentNumbersOnDisk(const std::string& base);
// Deletes every segment of base (highest first), then the log. On failure
// the name of the file that stays is returned in failed.
bool DeleteRecordingFiles(const std::string& base, const std::string& log, std::string* failed);

// The base name of a recording downloaded under any prefix: a file named
// "<id>.<n>.001.ix2" or "<anything>.<id>.<n>.001.ix2" in the folder
// (compared literally; the first in name order).
std::optional<std::string> FindAnyPrefixBase(const std::string& folder, const std::string& recorderId,
                                             uint32_t number);
// Audio pages of the recording's chain on disk; 0 when there is none.
int64_t CountDownloadedPages(const std::string& downloadFolder, const std::string& prefix,
                             const std::string& recorderId, uint32_t number, bool anyPrefix);

// What a resume may continue from.
struct ResumeIdentity {
    uint16_t number = 0;
    uint16_t serial = 0;
    recordings::PackedDateTime start;
    uint32_t firstSequence = 0;  // of the recording's first page
};

enum class ChainCheck { Ok, Foreign };
// Checks the chain scanned from base before a resume: it holds no more
// audio pages than the listed recording, every segment's recording pages
// carry this recording number and one serial and start time, and the last
// audio page on disk has the sequence its position gives. The listing's
// start is not compared: it may differ from the pages' by a second.
// Nothing is changed on disk.
ChainCheck CheckChainForResume(const std::string& base, const recordings::SegmentScan& scan, uint32_t number,
                               int64_t listedPages, ResumeIdentity* identity);
// True when the first page of a resumed range continues the recording.
bool ContinuesRecording(const ResumeIdentity& identity, recordings::PageBytes firstPage, int64_t pagesDone);

}  // namespace recorder
