// What the third-generation cable sends: frames of any code and length,
// cut anywhere, with time-outs, overflows and failures of the pipe among
// them, read as the link reads them (the waiting count first, then the
// payload into the room it has).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "links/TetherDriver.h"
#include "links/TetherFrameReader.h"
#include "tests/fuzz/FuzzBytes.h"

namespace {

// The receive ring: the bytes that have come, then whatever the pipe says.
class Source : public TetherFrameSource {
public:
    explicit Source(fuzz::FuzzBytes& in) : m_in(in) {}
    int ReadExact(void* data, int length) override {
        // Now and then more arrives before the read looks.
        if (m_ring.size() < static_cast<size_t>(length) && !m_in.Empty() && m_in.Range(0, 3) != 0) {
            const std::string_view more = m_in.Piece();
            m_ring.append(more);
        }
        if (m_ring.size() < static_cast<size_t>(length)) {
            static const int kResults[] = {UsbPipeTimeout, UsbPipeTimeout, UsbPipeTimeout, UsbPipeOverflow,
                                           UsbPipeError, UsbPipeInterrupted};
            return m_in.Empty() ? UsbPipeTimeout : m_in.Pick(kResults);
        }
        if (length > 0) std::memcpy(data, m_ring.data(), static_cast<size_t>(length));
        m_ring.erase(0, static_cast<size_t>(length));
        return UsbPipeOk;
    }
    void PurgeInput() override { m_ring.clear(); }
    void SendProbe() override { ++probes; }

    int probes = 0;

private:
    fuzz::FuzzBytes& m_in;
    std::string m_ring;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::FuzzBytes in(data, size);
    Source source(in);
    TetherFrameReader reader;
    std::vector<uint8_t> buffer(kTetherMaxReplyLength + 1);
    for (int round = 0; !in.Empty(); ++round) {
        fuzz::Check(round <= static_cast<int>(size) + 1, "frame reading never ends");
        switch (in.Range(0, 7)) {
            case 0: reader.ExpectVersionReply(); break;
            case 1: reader.ForgetHeader(); break;
            case 2: {
                uint32_t length = 0, code = 0;
                const uint32_t room = in.Range(0, 600);
                const int r = reader.ReadFrame(source, buffer.data(), room, &length, &code);
                if (r == TetherOk) fuzz::Check(length <= room, "a frame beyond its room");
                if (r == TetherTooSmall) fuzz::Check(length > room, "too small for a frame that fits");
                break;
            }
            default: {
                // The link's reader asks how much waits, its Read takes it.
                uint32_t waiting = 0;
                int r = reader.Receive(source, TetherCmdData, nullptr, 0, &waiting);
                if (r == TetherTooSmall) {
                    fuzz::Check(waiting > 0 && waiting <= kTetherMaxReplyLength, "a waiting count out of range");
                    const uint32_t room = in.Bool() ? waiting : in.Range(0, waiting);
                    uint32_t got = 0;
                    r = reader.Receive(source, TetherCmdData, buffer.data(), room, &got);
                    if (r == TetherOk) fuzz::Check(got <= room, "a payload beyond its room");
                }
                break;
            }
        }
        fuzz::Check(source.probes <= 2 * (round + 1), "probes without end");
    }
    return 0;
}
