/*
 * Converts a recording into one or more WAV files, each with a text report beside it, and starts a
 * new pair when the size limit is reached. Convert does the work for both source kinds: it settles
 * overwriting, opens the reader, takes decoded blocks from a stream and hands their pages to
 * Piece, which joins neighbouring bytes into larger writes. Piece keeps only a pointer to pending
 * PCM, so a block must be flushed before the next is fetched. ConvertSegmentChain runs Convert
 * over numbered segments and carries the user's stored answer from one to the next.
 */
#include "recorder/conversion/WavConversion.h"

#include <algorithm>
#include <cinttypes>
#include <cstring>
#include <optional>
#include <span>
#include <thread>
#include <vector>

#include "common/StdioFile.h"
#include "language/ids.h"
#include "platform/Clock.h"
#include "platform/FileHandle.h"
#include "platform/Format.h"
#include "platform/Prompt.h"
#include "platform/StringTable.h"
#include "recordings/DecodedBlockStream.h"
#include "recordings/FileWave.h"
#include "recordings/Ix2File.h"
#include "recordings/PageBatchDecoder.h"
#include "recordings/RecordingReader.h"

namespace recorder {

namespace {

using platform::StrPrintf;
using recordings::RecordingResult;

std::string S(uint32_t id) { return platform::LoadResString(id); }

std::string FileNameOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The decoding threads, shared by every conversion.
recordings::PageBatchDecoder& DecodePool()
{
    // One thread fewer than cores: the thread that writes needs one too.
    static recordings::PageBatchDecoder pool(std::max(2u, std::thread::hardware_concurrency()) - 1);
    // Built on the first call and kept until the program ends. hardware_concurrency may return 0,
    // and the minimum of 2 then still leaves one thread; eight cores give seven.
    return pool;
}

// Thrown to leave the page loop when a file fails.
struct Abandon {};

// One WAV piece and its report, opened and closed together.
class Piece {
public:
    // Ends a piece that an early exit left open. A destructor must not throw, hence Abort and not
    // Close.
    ~Piece() { Abort(); }

    // Leaves either both files open or neither, with the reason in m_failure. The previous piece
    // must have gone through Close or Abort, since m_reportOpen is not reset here when the WAV
    // fails.
    void Open(const std::string& wavPath, const std::string& reportPath)
    {
        platform::RemoveFile(reportPath);
        m_failure.clear();
        CFileException error;
        try {
            m_wavOpen = m_wav.Open(wavPath, recordings::WaveAccess::Write, &error) == recordings::WaveResult::Ok;
        } catch (const CFileException& e) {
            error = e;
            m_wavOpen = false;
        }
        if (!m_wavOpen) {
            m_failure = FailureText(wavPath, error);
        } else {
            m_reportOpen = m_report.Open(reportPath,
                                         CStdioFile::modeCreate | CStdioFile::modeWrite | CStdioFile::typeText |
                                             CStdioFile::modeOwnerOnly,
                                         &error);
            if (!m_reportOpen) {
                m_failure = FailureText(reportPath, error);
                m_wav.Close();
                // The WAV was just created and holds no audio yet, so it goes too instead of
                // staying behind without a report.
                platform::RemoveFile(wavPath);
                m_wavOpen = false;
            }
        }
        m_bytes = 0;
        m_run = nullptr;
        m_runBytes = 0;
    }
    // Which file could not be created, and why.
    const std::string& Failure() const { return m_failure; }
    bool BothOpen() const { return m_wavOpen && m_reportOpen; }

    recordings::CFileWave& Wav() { return m_wav; }
    CStdioFile& Report() { return m_report; }
    uint64_t Bytes() const { return m_bytes; }

    // The bytes join the piece; they are written from where they lie, so
    // they must stay there until the next Flush.
    void Append(const uint8_t* data, std::size_t count)
    {
        // Bytes that follow the pending run directly in memory lengthen it; others start a new
        // run. Two pages of 480 bytes side by side thus become one write of 960. With no run
        // pending, Flush does nothing.
        if (m_run + m_runBytes != data)
            Flush();
        if (m_runBytes == 0)
            m_run = data;
        m_runBytes += count;
        // Counts pending bytes as well, so the size test in Convert needs no flush first.
        m_bytes += count;
    }
    void Flush()
    {
        if (m_runBytes == 0)
            return;
        const uint8_t* run = m_run;
        const std::size_t bytes = m_runBytes;
        // The run is forgotten before the write, so a failed one is not tried again by a later
        // Flush or Close.
        m_run = nullptr;
        m_runBytes = 0;
        if (!m_wav.Write(run, static_cast<uint32_t>(bytes)))
            throw Abandon{};
    }
    void Close()
    {
        Flush();
        if (m_wavOpen)
            m_wav.Close();
        if (m_reportOpen)
            m_report.Close();
        m_wavOpen = m_reportOpen = false;
    }
    // Closes whatever is open without throwing.
    void Abort()
    {
        // Pending bytes are dropped, not written: when an exception has unwound the page loop, the
        // block they point into is gone.
        m_run = nullptr;
        m_runBytes = 0;
        try {
            if (m_wavOpen)
                m_wav.Close();
        } catch (...) {
        }
        m_report.Abort();
        m_wavOpen = m_reportOpen = false;
    }

private:
    recordings::CFileWave m_wav;
    CStdioFile m_report;
    static std::string FailureText(const std::string& path, const CFileException& error)
    {
        const char* why = error.m_lOsError > 0 ? std::strerror(error.m_lOsError) : "the file could not be created";
        return StrPrintf(platform::LoadFormatString(ids::IDS_WAV_NOT_CREATED, "%s%s",
                                                    "The file %s could not be created: %s.").c_str(),
                         path.c_str(), why);
    }

    bool m_wavOpen = false;
    bool m_reportOpen = false;
    uint64_t m_bytes = 0;
    const uint8_t* m_run = nullptr;  // appended bytes not written yet
    std::size_t m_runBytes = 0;
    std::string m_failure;
};

}  // namespace

// Largest number of PCM bytes in one piece. A cut time wins over a cut size, and the cap holds for
// both. 8000 Hz, 16 bits, one channel and 10 minutes give 16000 * 10 * 60 = 9600000 bytes.
uint32_t PieceSizeLimit(int32_t cutTimeMinutes, int32_t cutSizeMiB, const recordings::RecordingFormat& format)
{
    uint64_t limit = kPieceSizeCap;
    if (cutTimeMinutes > 0) {
        // A negative channel count or width would turn into a huge unsigned factor; max makes it
        // 0, which ends in the cap. The product is made in 64 bits because 192000 bytes a second
        // for 600 minutes is already 6912000000.
        const uint64_t byteRate = static_cast<uint64_t>(std::max(format.channels, 0)) *
                                  static_cast<uint64_t>(std::max(format.outputWidth, 0) / 8) * format.sampleRate;
        limit = byteRate * static_cast<uint64_t>(cutTimeMinutes) * 60;
    } else if (cutSizeMiB > 0) {
        limit = (static_cast<uint64_t>(cutSizeMiB) * 1048576) & ~uint64_t{3};
    }
    // A format without a byte rate would give pieces of nothing.
    if (limit == 0 || limit > kPieceSizeCap)
        limit = kPieceSizeCap;
    return static_cast<uint32_t>(limit);
}

std::string PieceBaseName(const std::string& wavName)
{
    // Drops the last four characters whatever they are, so call.wav gives call; a shorter name
    // gives an empty base.
    return wavName.size() >= 4 ? wavName.substr(0, wavName.size() - 4) : std::string();
}

// Part 0 leaves the segment number out. Base call gives call.00.wav for part 0, piece 0, and
// call.p002.01.wav for part 2, piece 1. The widths are minimums, so piece 100 becomes .100.
std::string PieceFileName(const std::string& base, uint16_t part, uint16_t piece, const char* ext)
{
    if (part == 0)
        return StrPrintf("%s.%02u%s", base.c_str(), unsigned{piece}, ext);
    return StrPrintf("%s.p%03u.%02u%s", base.c_str(), unsigned{part}, unsigned{piece}, ext);
}

WavConversion::WavConversion(const ConversionSettings& settings, ConversionCallbacks callbacks)
    : m_settings(settings), m_callbacks(std::move(callbacks))
{
}

void WavConversion::Log(const std::string& text) const
{
    if (m_callbacks.log)
        m_callbacks.log(text);
}

std::string WavConversion::ProgressText(const std::string& sourcePath)
{
    return StrPrintf("%s: %s", S(ids::IDS_CONVERTING).c_str(), FileNameOf(sourcePath).c_str());
}

ConversionOutcome WavConversion::ConvertIx2ToWav(const std::string& segmentPath, const std::string& wavName,
                                                 uint16_t part)
{
    return Convert(segmentPath, wavName, part, Source::Ix2);
}

ConversionOutcome WavConversion::ConvertIm2ToWav(const std::string& im2Path, const std::string& wavName)
{
    return Convert(im2Path, wavName, 0, Source::Im2);
}

// Converts segments 1, 2, 3 and so on up to the first missing file, 999 at most. A segment that
// was tried gets an outcome even if it was skipped, so the list is empty only when segment 1 does
// not exist.
std::vector<ConversionOutcome> WavConversion::ConvertSegmentChain(const std::string& segmentBase,
                                                                  const std::string& wavName)
{
    std::vector<ConversionOutcome> outcomes;
    // An answer given for an earlier recording must not decide this one.
    m_stored = StoredAnswer::Ask;
    bool previous = true;
    for (uint32_t part = 1; part <= 999; ++part) {
        const std::string segment = recordings::SegmentFileName(segmentBase, part);
        if (!platform::FileExists(segment))
            break;
        // Yes here means stop. The question comes only when another segment exists, as the file
        // test runs first.
        if (!previous &&
            platform::ShowMessage(S(ids::IDS_STOP_REMAINING_SEGMENTS), S(ids::IDS_APP_NAME), platform::MB_YESNO | platform::MB_ICONEXCLAMATION) ==
                platform::IDYES)
            break;
        outcomes.push_back(ConvertIx2ToWav(segment, wavName, static_cast<uint16_t>(part)));
        // Output that cannot be created ends the recording's conversion.
        if (outcomes.back().failed)
            break;
        previous = outcomes.back().result;
        if (m_stored == StoredAnswer::StopAll)
            break;
    }
    return outcomes;
}

// True when the output may be written. Convert asks once, with the name of piece 0, and a refusal
// sets outcome.skipped. The Im2 source neither reads nor changes the stored answer.
bool WavConversion::MayOverwrite(const std::string& wavPath, uint16_t part, Source source, ConversionOutcome& outcome)
{
    if (!platform::FileExists(wavPath))
        return true;
    const std::string text = StrPrintf("%s (%s) %s\r\n %s", S(ids::IDS_THE_WAV_FILE).c_str(), wavPath.c_str(), S(ids::IDS_EXISTS_ALREADY).c_str(),
                                       S(ids::IDS_REPLACE_QUESTION).c_str());
    if (source == Source::Im2) {
        if (platform::ShowMessage(text, S(ids::IDS_APP_NAME), platform::MB_YESNO | platform::MB_ICONQUESTION) == platform::IDYES)
            return true;
        outcome.skipped = true;
        return false;
    }
    if (m_stored == StoredAnswer::DoNotAsk)
        return true;
    int answer = platform::IDNO;
    bool toAll = true;
    if (part == 0) {
        answer = platform::ShowMessage(text, S(ids::IDS_APP_NAME),
                                       platform::MB_YESNO | platform::MB_ICONEXCLAMATION | platform::MB_DEFBUTTON2);
        toAll = false;
    } else {
        // "For all segments" ticked by default, so that the plain answer is
        // "yes to all".
        answer = platform::GetPrompt().MessageBoxWithCheck(text, S(ids::IDS_APP_NAME),
                                                           platform::MB_YESNO | platform::MB_ICONEXCLAMATION,
                                                           S(ids::IDS_APPLY_TO_REMAINING_SEGMENTS), toAll);
    }
    if (answer == platform::IDYES) {
        if (toAll)
            m_stored = StoredAnswer::DoNotAsk;
        return true;
    }
    // No with the tick ends the chain; No without it skips this segment and asks again at the next
    // WAV that exists.
    m_stored = (answer == platform::IDNO && toAll) ? StoredAnswer::StopAll : StoredAnswer::Ask;
    outcome.skipped = true;
    return false;
}

ConversionOutcome WavConversion::Convert(const std::string& sourcePath, const std::string& wavName, uint16_t part,
                                         Source source)
{
    ConversionOutcome outcome;
    const std::string base = PieceBaseName(wavName);
    const std::string baseFileName = FileNameOf(base);
    uint16_t piece = 0;
    outcome.firstWavName = PieceFileName(base, part, 0, ".wav");
    // Asked before the source is opened. This return and the one after a failed open come before
    // the started callback, so finished is not called for them either.
    if (!MayOverwrite(outcome.firstWavName, part, source, outcome))
        return outcome;

    recordings::CIx2 decoder;
    recordings::RecordingReader reader(decoder);
    outcome.sourceResult = reader.Open(sourcePath);
    if (outcome.sourceResult != RecordingResult::Ok) {
        Log(StrPrintf(" %s: (%s) %s\r\n", S(ids::IDS_RECORDING_FILE).c_str(), sourcePath.c_str(),
                      recordings::RecordingResultName(outcome.sourceResult)));
        outcome.skipped = true;
        return outcome;
    }
    if (m_callbacks.started)
        m_callbacks.started(ProgressText(sourcePath));
    Log(StrPrintf(" %s: (%s) %s\r\n", S(ids::IDS_RECORDING_FILE).c_str(), sourcePath.c_str(), S(ids::IDS_OPENED).c_str()));

    const recordings::RecordingFormat& format = decoder.GetFormat();
    const uint32_t limit = PieceSizeLimit(m_settings.waveCutTime, m_settings.waveCutSize, format);
    PageErrorCounters counters;
    Piece file;

    // Opens the pair for the current piece number and writes the report's heading. Clearing the
    // counters here makes each report count its own piece only. A WAV joins outcome.wavFiles once
    // its format is accepted.
    const auto openPiece = [&]() {
        const std::string wavPath = PieceFileName(base, part, piece, ".wav");
        file.Open(wavPath, PieceFileName(base, part, piece, ".txt"));
        counters.Clear();
        if (!file.BothOpen())
            return false;
        if (file.Wav().SetFormat(format.sampleRate, static_cast<uint16_t>(format.outputWidth),
                                 static_cast<uint16_t>(format.channels)) != recordings::WaveResult::Ok)
            return false;
        outcome.wavFiles.push_back(wavPath);
        const std::string pieceLine =
            part == 0 ? StrPrintf("%s %s.%02u.wav\r\n", S(ids::IDS_REPORT_WAV_FILE).c_str(), baseFileName.c_str(), unsigned{piece})
                      : StrPrintf("%s %s.p%03u.%02u.wav\r\n", S(ids::IDS_REPORT_WAV_FILE).c_str(), baseFileName.c_str(),
                                  unsigned{part}, unsigned{piece});
        CStdioFile& report = file.Report();
        report.WriteString(S(ids::IDS_REPORT_RULE) + "\r\n");
        report.WriteString(StrPrintf("%s\r\n\r\n%s %s\r\n\r\n%s...\r\n", S(ids::IDS_CONVERSION_REPORT).c_str(),
                                     S(source == Source::Ix2 ? ids::IDS_SOURCE_IX2 : ids::IDS_SOURCE_IM2).c_str(), S(ids::IDS_RECORDING_TO_WAV).c_str(),
                                     S(ids::IDS_CONVERTING).c_str()));
        report.WriteString(pieceLine);
        Log(pieceLine);
        return true;
    };
    const auto line = [&](const std::string& text) {
        Log(text + "\r\n");
        file.Report().WriteString(text + "\r\n");
    };
    const auto finishPiece = [&](int32_t startOffset) {
        // The report takes its duration from the WAV object, so pending bytes are written first.
        file.Flush();
        line(S(ids::IDS_CONVERSION_COMPLETE));
        Log(StrPrintf(" %s: (%s) %s \r\n", S(ids::IDS_RECORDING_FILE).c_str(), sourcePath.c_str(), S(ids::IDS_CONVERSION_COMPLETE).c_str()));
        WriteConversionReport(decoder, file.Report(), counters, startOffset, file.Wav().GetDuration(),
                              m_callbacks.log);
    };

    bool cancelled = false;
    bool failed = false;
    const auto reportFailure = [&] {
        failed = true;
        Log(" " + file.Failure() + "\r\n");
        platform::ShowMessage(file.Failure(), S(ids::IDS_APP_NAME), platform::MB_OK | platform::MB_ICONEXCLAMATION);
    };
    try {
        // If the first pair fails, the code goes on with ready false: the page loop is passed over
        // and failed decides the outcome.
        bool ready = openPiece();
        if (!ready) reportFailure();
        const uint32_t firstIndex = decoder.IsCounted() ? decoder.GetFirstPage() : decoder.GetWindowStart();
        // Whole seconds, rounded down: pages adding up to 2750 ms give 2.
        int32_t startOffset = static_cast<int32_t>(decoder.PagesToMs(firstIndex) / 1000);

        const auto indexLine = [&](unsigned index) {
            const std::string fmt = platform::LoadFormatString(ids::IDS_INDEX_PAGE_DAMAGED, "%u", "Index page %u is damaged.");
            if (ready)
                file.Report().WriteString(StrPrintf(fmt.c_str(), index) + "\r\n");
        };
        const recordings::CIx2& indexDecoder = reader.GetCarrierDecoder();
        // Index damage is counted after openPiece, which clears the counters, and so belongs to
        // the first piece.
        if (source == Source::Ix2) {
            for (unsigned i = 0; i < recordings::kIx2IndexPages; ++i)
                if (recordings::IsPageStatusBad(indexDecoder.GetIndexResult(i))) {
                    indexLine(i);
                    CountPageErrors(counters, indexDecoder.GetIndexResult(i));
                }
        } else if (!reader.IsCarrier()) {
            const recordings::PageStatus status = decoder.ValidateCurrentPage(true);
            if (recordings::IsPageStatusBad(status)) {
                indexLine(0);
                CountPageErrors(counters, status);
            }
        }

        const int64_t pageCount = decoder.GetPageCount();
        const int64_t filePages = std::max<int64_t>(decoder.GetFilePages(), 1);
        const std::string deviceName = decoder.GetDeviceName();
        const unsigned recordingNumber = decoder.GetRecordingNumber();
        // With a progress interval the clock is read once a block, else the
        // progress is told after every page.
        const bool everyPage = m_settings.progressIntervalMs == 0;
        uint64_t lastProgress = platform::NowMs();
        bool first = true;
        const auto tellProgress = [&] {
            first = false;
            // Thousandths of the file's pages: 250 of 2000 gives 125. The cap holds it at 1000 if
            // more pages are converted than the file reports.
            const int permille = static_cast<int>(std::min<int64_t>(outcome.pagesConverted * 1000 / filePages, 1000));
            // True from the callback asks for cancellation.
            return m_callbacks.progress(permille);
        };
        // Read, decoded and written at once: the next blocks are decoded
        // while this one is written straight from where it was decoded.
        std::optional<recordings::DecodedBlockStream> stream;
        // The stream is local to the try block, so it is gone before reader.Close runs below. The
        // Im2 source passes -1 in place of its page count.
        if (ready)
            stream.emplace(reader, format, DecodePool(), source == Source::Im2 ? -1 : std::max<int64_t>(pageCount, 0),
                           *m_buffers);
        while (ready && !cancelled) {
            const recordings::DecodedBlockStream::Block& block = stream->Next();
            if (block.result == RecordingResult::EndOfData)
                break;
            // A read error leaves through the catch below and so counts as cancelled, not failed.
            if (block.result != RecordingResult::Ok)
                throw Abandon{};
            const std::size_t perPage = block.bytesPerPage;
            for (std::size_t next = 0; next < block.count; ++next) {
                const recordings::PageStatus status = block.statuses[next];
                if (status != 0) {
                    line(StrPrintf(" %s:%s %s:%05u %s:%" PRIu32, S(ids::IDS_BAD_PAGE_RECORDER).c_str(),
                                   deviceName.c_str(), S(ids::IDS_RECORDING_WORD).c_str(), recordingNumber,
                                   S(ids::IDS_PAGE_WORD).c_str(),
                                   static_cast<uint32_t>(block.firstSequence + next)));
                    // Counted before the page is split, so a page that spans two pieces counts in
                    // the earlier one, even when none of its bytes fit there.
                    CountPageErrors(counters, status);
                }
                const uint8_t* data = block.pcm.data() + next * perPage;
                std::size_t left = perPage;
                // Cuts at the exact byte: with a limit of 9600000, 9599800 bytes in the piece and
                // a page of 480, 200 go here and 280 to the next. A page that just fills the piece
                // stays whole, so a new pair is opened only when there are bytes for it. It is a
                // loop because one page may be larger than the limit.
                while (file.Bytes() + left > limit) {
                    const auto fit = static_cast<std::size_t>(limit - file.Bytes());
                    file.Append(data, fit);
                    data += fit;
                    left -= fit;
                    finishPiece(startOffset);
                    // Read before Close and openPiece, while the WAV object still stands for the
                    // finished piece.
                    startOffset += file.Wav().GetDurationSeconds();
                    file.Close();
                    ++piece;
                    if (!openPiece()) {
                        ready = false;
                        reportFailure();
                        break;
                    }
                }
                if (!ready)
                    break;
                file.Append(data, left);
                ++outcome.pagesConverted;
                // With an interval, only the first page reports from here; the clock test after
                // the block does the rest.
                if (m_callbacks.progress && (everyPage || first) && tellProgress()) {
                    cancelled = true;
                    break;
                }
            }
            // The block's PCM is given back with the next one.
            if (ready)
                file.Flush();
            if (!ready || cancelled || !m_callbacks.progress || everyPage)
                continue;
            const uint64_t now = platform::NowMs();
            if (now - lastProgress >= m_settings.progressIntervalMs) {
                lastProgress = now;
                cancelled = tellProgress();
            }
        }

        if (cancelled && ready) {
            file.Flush();
            line(S(ids::IDS_CONVERSION_CANCELLED));
        } else if (cancelled) {
            Log(S(ids::IDS_CONVERSION_CANCELLED) + "\r\n");
        } else if (ready) {
            finishPiece(startOffset);
        }
        file.Close();
    } catch (...) {
        // Any exception lands here, from a failed write, a bad block or the report, and the
        // outcome reads as cancelled. The message goes to the log alone, since the report may be
        // what failed.
        cancelled = true;
        Log(S(ids::IDS_CONVERSION_CANCELLED) + "\r\n");
        file.Abort();
    }
    reader.Close();
    if (cancelled) {
        outcome.result = false;
        outcome.cancelled = true;
    } else if (failed) {
        outcome.result = false;
        outcome.failed = true;
    } else if (m_callbacks.progress) {
        // Final value for a conversion that ran to its end. It is too late to cancel, so the
        // callback's answer is ignored.
        m_callbacks.progress(1000);
    }
    if (m_callbacks.finished)
        m_callbacks.finished();
    return outcome;
}

}  // namespace recorder
