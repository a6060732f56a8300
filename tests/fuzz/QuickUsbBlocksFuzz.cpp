// What QuickUSB modules hand the program: the second-generation cable's
// framed data blocks, the dual link's serial slots in any order of stores,
// notices and reads, and the module list.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "links/QuickUsbModules.h"
#include "links/SerialNotify.h"
#include "links/SerialQuickUSBDual.h"
#include "links/SerialTether2.h"
#include "tests/fuzz/FuzzBytes.h"

namespace {

// Reads the lowest byte first: 01 02 00 00 gives 513. Each byte is widened before its shift, since
// a top byte of 0x80 or more shifted by 24 would not fit a signed int.
uint32_t GetU32(const uint8_t* p) { return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24; }

// The payloads of the frames that start back to back from the first one, as
// far as the bytes go and the ring can hold.
std::string ExpectedPayload(const uint8_t* block, size_t n, bool& accepted) {
    // The size is tested first, so the two marker bytes are read only if they exist. Acceptance
    // rests on the first frame alone; a wrong marker further on merely ends the walk.
    accepted = n >= kTether2FrameHeader && block[0] == 0x80 && block[1] == 0x01;
    std::string out;
    if (!accepted) return out;
    size_t at = 0;
    while (at + kTether2FrameHeader <= n && block[at] == 0x80 && block[at + 1] == 0x01) {
        const uint32_t length = GetU32(block + at + 4);
        // The sum is made in 64 bits so that a length near the 32-bit limit cannot wrap round. The
        // declared length decides, not the bytes present: a frame that would not fit is left out
        // whole.
        if (out.size() + uint64_t{length} > kTether2RingPayload) break;
        // The last frame may be cut short. If it declares 100 bytes and 40 are left, those 40
        // count and the walk ends at n.
        const size_t present = std::min<size_t>(length, n - at - kTether2FrameHeader);
        out.append(reinterpret_cast<const char*>(block + at + kTether2FrameHeader), present);
        // Even a frame of length zero moves on by its header, so the loop always ends.
        at += kTether2FrameHeader + present;
    }
    return out;
}

void UnpackBlock(std::string_view bytes) {
    // The ring a block is read into: a header and the most payload.
    static std::vector<uint8_t> ring(kTether2FrameHeader + kTether2RingPayload);
    // A block longer than the ring is cut to it, and the expected payload is worked out from the
    // same cut bytes.
    const size_t n = std::min(bytes.size(), ring.size());
    std::memcpy(ring.data(), bytes.data(), n);
    bool accepted = false;
    // Worked out before unpacking, because UnpackTether2Block closes up the frames in the ring
    // itself and overwrites the headers this walk needs.
    const std::string expected = ExpectedPayload(ring.data(), n, accepted);
    const Tether2Unpacked u = UnpackTether2Block(ring.data(), n);
    fuzz::Check(u.accepted == accepted, "block accepted differently");
    if (!accepted) return;
    fuzz::Check(u.length <= kTether2RingPayload, "unpacked beyond the ring");
    fuzz::Check(u.length == expected.size(), "unpacked length differs from the frames");
    // The joined payload starts behind the first header. The lengths were compared above, so this
    // stays inside the ring.
    fuzz::Check(std::memcmp(ring.data() + kTether2FrameHeader, expected.data(), expected.size()) == 0,
                "unpacked payload differs from the frames");
}

// Runs the slots beside a simple model: model holds the unread bytes in order, slotLengths what is
// left of each filled slot, oldest first. The lengths always add up to the size of model.
void DriveSlots(fuzz::FuzzBytes& in) {
    DualSerialSlots slots;
    std::deque<uint8_t> model;
    std::deque<size_t> slotLengths;
    while (!in.Empty()) {
        switch (in.Range(0, 3)) {
            case 0: {
                const std::string_view piece = in.Piece(200);
                // Asked before the store, which may itself fill the last free slot.
                const bool free = slots.WriteSlotFree();
                fuzz::Check(free == (slotLengths.size() < kDualSerialSlots), "write slot state differs");
                slots.Store(reinterpret_cast<const uint8_t*>(piece.data()), static_cast<uint16_t>(piece.size()));
                const size_t stored = std::min<size_t>(piece.size(), kDualSlotBytes);
                // The model changes only if a slot was free and the piece was not empty. Bytes
                // beyond kDualSlotBytes are dropped, and a store into full slots must leave the
                // waiting data as it was.
                if (free && stored > 0) {
                    model.insert(model.end(), piece.begin(), piece.begin() + static_cast<std::ptrdiff_t>(stored));
                    slotLengths.push_back(stored);
                }
                break;
            }
            case 1: {
                uint32_t length = 0;
                // Noted before TakeNotices, which may itself make a notice outstanding.
                const bool outstanding = slots.NoticeOutstanding();
                const std::vector<unsigned> notices = slots.TakeNotices(in.Range(0, 3), &length);
                if (!notices.empty()) {
                    fuzz::Check(!outstanding, "a second notice while one is outstanding");
                    // A notice speaks for the oldest slot only, with what is left of it, not for
                    // all waiting bytes.
                    fuzz::Check(!slotLengths.empty() && length == slotLengths.front(), "notice announces another length");
                }
                break;
            }
            default: {
                uint8_t out[300];
                const size_t max = in.Range(0, sizeof out);
                const size_t n = slots.Read(out, max);
                // Every read settles the notice, even one that returns nothing.
                fuzz::Check(!slots.NoticeOutstanding(), "a read leaves the notice outstanding");
                // A read never runs on into the next slot: with 50 and 20 bytes waiting and room
                // for 60, it returns 50, and the next read 20.
                const size_t want = slotLengths.empty() ? 0 : std::min(slotLengths.front(), max);
                fuzz::Check(n == want, "read returns another count");
                for (size_t i = 0; i < n; ++i) {
                    fuzz::Check(out[i] == model.front(), "serial bytes out of order");
                    model.pop_front();
                }
                // A slot is given up only when it is empty: 30 bytes read from 50 leave 20 at the
                // front. Testing n first keeps front() from being called on an empty queue.
                if (n > 0 && (slotLengths.front() -= n) == 0) slotLengths.pop_front();
                break;
            }
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::FuzzBytes in(data, size);
    switch (in.Range(0, 2)) {
        case 0:
            UnpackBlock(in.Rest());
            break;
        case 1:
            DriveSlots(in);
            break;
        default: {
            const std::string_view list = in.Take(kQuickUsbListBytes);
            const std::vector<std::string> names = ParseQuickUsbModuleList(list.data(), list.size());
            fuzz::Check(names.size() <= kQuickUsbMaxModules, "too many modules");
            for (const std::string& name : names) fuzz::Check(name.find('\0') == std::string::npos, "name holds a NUL");
            // The results here and below are dropped; the calls only have to cope with any name
            // and number, including sizes that turn negative in the cast.
            DescribeQuickUsbModule(std::string(in.Piece()), in.U16());
            ClampDualReadSize(static_cast<int>(in.U32()));
            break;
        }
    }
    return 0;
}
