#pragma once

// Conversion of downloaded recordings to PCM WAV: an IX2 segment (or a chain
// of them) or a whole IM2 file is read page by page, each page decoded, and
// the PCM written into WAV pieces whose size the cut settings limit. Each
// piece gets a text report beside it. No window code: the main window gives
// the log, the progress display and the cancel button through callbacks, and
// the questions go through the prompt service.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "recorder/conversion/ConversionReport.h"
#include "recordings/DecodedBlockStream.h"
#include "recordings/Im2File.h"

namespace recorder {

inline constexpr uint32_t kPieceSizeCap = 0x7FF00000;

// Bytes per WAV piece: cutTimeMinutes of the decoder's PCM byte rate, else
// cutSizeMiB MiB on a 4-byte boundary, else the cap; never above the cap.
// Values below 0 count as 0.
uint32_t PieceSizeLimit(int32_t cutTimeMinutes, int32_t cutSizeMiB, const recordings::RecordingFormat& format);

// The WAV name less its last four characters (".wav").
std::string PieceBaseName(const std::string& wavName);
// "<base>.NN<ext>" for part 0, "<base>.pPPP.NN<ext>" for segment part PPP.
std::string PieceFileName(const std::string& base, uint16_t part, uint16_t piece, const char* ext);

// What happens with existing output, kept across the segments of one run.
enum class StoredAnswer : int32_t { Ask = 0, StopAll = 1, DoNotAsk = 2 };

struct ConversionSettings {
    int32_t waveCutTime = 0;  // minutes, 0 = not cut by time
    int32_t waveCutSize = 0;  // MiB, 0 = not cut by size
    // The progress callback (which lets the window run) is called at most
    // this often; 0 calls it after every page.
    uint32_t progressIntervalMs = 50;
};

struct ConversionCallbacks {
    // Text for the communications log, line ends included.
    ConversionLog log;
    // The source is open and pages follow; the text names it.
    std::function<void(const std::string& text)> started;
    // Progress in 0..1000; true asks to cancel.
    std::function<bool(int permille)> progress;
    // The source that started has been converted, cancelled or abandoned.
    std::function<void()> finished;
};

struct ConversionOutcome {
    // False when the user cancelled or an output file failed.
    bool result = true;
    bool cancelled = false;
    // A WAV piece or its report could not be created (the user was told).
    bool failed = false;
    // The existing output was kept, or the source could not be opened.
    bool skipped = false;
    recordings::RecordingResult sourceResult = recordings::RecordingResult::Ok;
    std::string firstWavName;  // piece 00
    std::vector<std::string> wavFiles;
    int64_t pagesConverted = 0;
};

class WavConversion {
public:
    WavConversion(const ConversionSettings& settings, ConversionCallbacks callbacks);

    StoredAnswer GetStoredAnswer() const { return m_stored; }
    void SetStoredAnswer(StoredAnswer answer) { m_stored = answer; }

    // part 0: a segment chosen by the user; n: segment n of a download.
    ConversionOutcome ConvertIx2ToWav(const std::string& segmentPath, const std::string& wavName, uint16_t part);
    ConversionOutcome ConvertIm2ToWav(const std::string& im2Path, const std::string& wavName);

    // Every segment "<segmentBase>.NNN.ix2" from 001 while it exists; asks
    // before going on after a cancelled segment; stops on "no to all".
    std::vector<ConversionOutcome> ConvertSegmentChain(const std::string& segmentBase, const std::string& wavName);

    // "<IDS_CONVERTING>: <file name>", the progress window's text for a source.
    static std::string ProgressText(const std::string& sourcePath);

private:
    enum class Source { Ix2, Im2 };
    ConversionOutcome Convert(const std::string& sourcePath, const std::string& wavName, uint16_t part, Source source);
    // False when the existing output is to be kept.
    bool MayOverwrite(const std::string& wavPath, uint16_t part, Source source, ConversionOutcome& outcome);
    void Log(const std::string& text) const;

    ConversionSettings m_settings;
    ConversionCallbacks m_callbacks;
    StoredAnswer m_stored = StoredAnswer::Ask;
    // Decoding memory kept from one segment to the next.
    std::shared_ptr<recordings::DecodedBlockStream::Buffers> m_buffers =
        std::make_shared<recordings::DecodedBlockStream::Buffers>();
};

}  // namespace recorder
