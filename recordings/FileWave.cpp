/*
 * Writes and reads PCM WAV files behind a fixed-size header. For a writer, Open puts down a
 * provisional header, Write adds samples behind it, SetFormat may replace the header in between,
 * and Close patches in the final sizes. For a reader, Open parses the header once; from then on
 * m_layout holds the format and m_readLeft counts down the sample bytes still to be handed out.
 * The access mode stored by Open decides which of the other calls do anything.
 */
#include "recordings/FileWave.h"

#include <algorithm>

namespace recordings {

namespace {

// Sizes of files beyond 4 GiB do not fit the header; the cap tells a reader
// to take the samples to the end of the file.
uint32_t CapSize(uint64_t size) { return static_cast<uint32_t>(std::min<uint64_t>(size, 0xFFFFFFFFu)); }

}  // namespace

CFileWave::~CFileWave()
{
    // Close rewrites a writer's header and can throw. An exception that left the destructor would
    // end the program, so the file is dropped instead; a caller that must learn of the failure
    // calls Close itself.
    try {
        Close();
    } catch (const CFileException&) {
        m_file.Abort();
    }
}

WaveResult CFileWave::Open(const std::string& path, WaveAccess access, CFileException* error)
{
    // The earlier file must be finished while m_access and m_layout still describe it, so this
    // comes before the resets.
    Close();
    m_access = access;
    m_layout = WaveLayout{};
    m_readLeft = 0;
    m_lastWritten = 0;
    const uint32_t share = CFile64::shareRead | CFile64::shareWrite;
    if (access == WaveAccess::Write) {
        // Recorded audio is for its owner's eyes only.
        if (!m_file.Open(path, CFile64::genericWrite, share, CFile64::createAlways, error, CFile64::attributeNormal,
                         CFile64::kOwnerOnly))
            return WaveResult::OpenFailed;
        // The RIFF size leaves out its own first 8 bytes: 44 - 8 = 36 for a file without samples.
        const WaveHeaderBytes header = BuildWaveHeader(m_layout.format, kWaveHeaderSize - 8, 0);
        m_file.Write(header.data(), header.size());
        return WaveResult::Ok;
    }

    if (!m_file.Open(path, CFile64::genericRead, share, CFile64::openExisting, error))
        return WaveResult::OpenFailed;
    const WaveReadAt readAt = [this](uint64_t offset, uint8_t* dst, std::size_t count) {
        m_file.Seek(offset, CFile64::begin);
        return m_file.Read(dst, count);
    };
    const WaveResult result = ParseWaveFile(readAt, m_file.GetLength(), m_layout);
    if (result != WaveResult::Ok) {
        m_file.Abort();
        m_layout = WaveLayout{};
        return result;
    }
    // Parsing leaves the position wherever its last read ended.
    m_file.Seek(m_layout.dataOffset, CFile64::begin);
    m_readLeft = m_layout.dataSize;
    return WaveResult::Ok;
}

WaveResult CFileWave::SetFormat(uint32_t rate, uint16_t bits, uint16_t channels)
{
    if (!m_file.IsOpen())
        return WaveResult::NotOpen;
    if (m_access != WaveAccess::Write)
        return WaveResult::NotOpenForWriting;
    const WaveFormat format{rate, bits, channels};
    // Channels and bits are tested first so that each gets its own result; whatever IsSupported
    // still refuses is put down to the rate.
    if (channels != 1 && channels != 2)
        return WaveResult::BadChannels;
    if (bits != 8 && bits != 16)
        return WaveResult::BadBitsPerSample;
    if (!format.IsSupported())
        return WaveResult::BadSampleRate;
    m_layout.format = format;
    // The sizes follow from the write position: at 1044 there are 1000 data bytes and the RIFF
    // size is 1036. The position is restored below so that the next Write goes on behind the
    // samples.
    const uint64_t position = m_file.GetPosition();
    const uint64_t data = position > kWaveHeaderSize ? position - kWaveHeaderSize : 0;
    const WaveHeaderBytes header = BuildWaveHeader(format, CapSize(data + kWaveHeaderSize - 8), CapSize(data));
    m_file.SeekToBegin();
    m_file.Write(header.data(), header.size());
    m_file.Seek(position, CFile64::begin);
    return WaveResult::Ok;
}

bool CFileWave::GetFormat(uint32_t& rate, uint16_t& bits, uint16_t& channels) const
{
    rate = m_layout.format.sampleRate;
    bits = m_layout.format.bitsPerSample;
    channels = m_layout.format.channels;
    return true;
}

uint32_t CFileWave::Read(void* buffer, uint32_t length)
{
    if (!m_file.IsOpen() || m_access != WaveAccess::Read)
        return 0;
    // The limit keeps chunks that follow the samples from being read as audio: with 100 bytes
    // left, a request for 4096 reads 100.
    const auto want = static_cast<std::size_t>(std::min<uint64_t>(length, m_readLeft));
    const std::size_t got = want > 0 ? m_file.Read(buffer, want) : 0;
    m_readLeft -= got;
    return static_cast<uint32_t>(got);
}

bool CFileWave::Write(const void* buffer, uint32_t length)
{
    // Cleared first, so a refused or throwing write shows up as 0 bytes in GetWriteResult.
    m_lastWritten = 0;
    if (!m_file.IsOpen() || m_access != WaveAccess::Write)
        return false;
    m_file.Write(buffer, length);
    m_lastWritten = length;
    return true;
}

bool CFileWave::GetWriteResult(uint32_t& bytes) const
{
    bytes = m_lastWritten;
    return true;
}

void CFileWave::WriteAndTruncate(const void* buffer, uint32_t length)
{
    if (!Write(buffer, length))
        return;
    m_file.SetLength(m_file.GetPosition());
}

uint64_t CFileWave::WrittenDataSize()
{
    const uint64_t length = m_file.GetLength();
    return length > kWaveHeaderSize ? length - kWaveHeaderSize : 0;
}

uint64_t CFileWave::GetDataSize()
{
    if (!m_file.IsOpen())
        return 0;
    return m_access == WaveAccess::Write ? WrittenDataSize() : m_layout.dataSize;
}

double CFileWave::GetDuration()
{
    const uint32_t byteRate = m_layout.format.ByteRate();
    if (byteRate == 0)
        return 0.0;
    return static_cast<double>(GetDataSize()) / byteRate;
}

int32_t CFileWave::GetDurationSeconds()
{
    const uint32_t byteRate = m_layout.format.ByteRate();
    if (byteRate == 0)
        return 0;
    // The division drops the fraction: 55125 bytes at 22050 bytes per second give 2 here and 2.5
    // from GetDuration.
    return static_cast<int32_t>(std::min<uint64_t>(GetDataSize() / byteRate, INT32_MAX));
}

void CFileWave::Close()
{
    if (!m_file.IsOpen())
        return;
    if (m_access == WaveAccess::Write) {
        // The lower bound keeps both subtractions below from wrapping when the position lies
        // inside the header. The end must be taken before SeekToBegin moves the position.
        const uint64_t end = std::max<uint64_t>(m_file.GetPosition(), kWaveHeaderSize);
        m_file.SetLength(end);
        const WaveHeaderBytes header =
            BuildWaveHeader(m_layout.format, CapSize(end - 8), CapSize(end - kWaveHeaderSize));
        m_file.SeekToBegin();
        m_file.Write(header.data(), header.size());
    }
    m_file.Close();
    m_readLeft = 0;
}

}  // namespace recordings
