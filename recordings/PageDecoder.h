#pragma once

// Turns one recording page into PCM: checks it against the recording header,
// descrambles the payload and decodes it by the header's bits and decoder kind.

#include <cstdint>
#include <span>

#include "recordings/RecordingPage.h"

namespace recordings {

// The number of bytes DecodePage writes for a page of this format: 16-bit
// signed little-endian or 8-bit unsigned samples, channels interleaved.
// 0 when the format has no decoding rule.
int DecodedBytesPerPage(const RecordingFormat& format);

// True when the samples are the plain payload itself (16-bit PCM, 8-bit PCM
// of kind 5 and of a carrier): decoding is descrambling and the checks.
bool DecodesByDescramblingAlone(const RecordingFormat& format);

// Decodes the page into out and stores the byte count in outBytes. The kind,
// bits and channels come from the header, never from the page's own format
// and model bytes, so every page of a recording yields the same amount of PCM.
// A bad page is still decoded; the status reports what is wrong with it.
// When out is shorter than DecodedBytesPerPage, nothing is written (0 bytes).
PageStatus DecodePage(PageBytes page, const RecordingHeader& header, std::span<uint8_t> out, uint16_t& outBytes);

// The steps of DecodePage around the decoding proper, for decoders that take
// several pages through that middle step at once.
namespace page_steps {

// The page compared with the header (start time, recording, serial, sequence).
PageStatus HeaderStatus(PageBytes page, const RecordingHeader& header);
// Writes the kPayloadSize plain bytes; returns the running value after the
// last one.
uint8_t Descramble(PageBytes page, uint8_t* plain);
// The check bytes, given the running value after the payload.
PageStatus SumStatus(PageBytes page, uint8_t runningAfterPayload);
// Scales the decoded samples of one page by the gain, as DecodePage does;
// nothing happens at 1.0 or at a gain that cannot scale.
void ApplyGain(std::span<uint8_t> pcm, bool pcm16, double gain);

}  // namespace page_steps

}  // namespace recordings
