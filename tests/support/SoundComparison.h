#pragma once
// Finding a known sound in a capture of what a sound server played. The
// server may add silence (before, after and inside the sound, where its
// stream waited for data) and may lose a short start; every sample heard
// must otherwise be the expected one, in order, nothing lost after the start.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace testsupport {

struct SoundRules {
    uint32_t sampleRate = 8000;
    uint16_t channels = 1;
    // Frames of the expected sound that may be missing at its start.
    std::size_t maxMissingStartFrames = 400;
    // How far a heard sample may be from the expected one.
    int tolerance = 2;
    // Frames that must agree where the sound starts and where it goes on after a gap.
    std::size_t window = 64;
};

struct SoundMatch {
    bool found = false;
    std::string problem;  // why not, where and with which samples
    std::size_t missingStartFrames = 0;
    std::size_t startFrame = 0;  // where the sound begins in the capture
    std::size_t gaps = 0;        // silences inserted inside the sound
    std::size_t insertedFrames = 0;
};

// Looks for expected (interleaved 16-bit samples) in captured.
SoundMatch FindSound(std::span<const int16_t> captured, std::span<const int16_t> expected, const SoundRules& rules = {});

// One line for a test's message: what was found, or the problem.
std::string Describe(const SoundMatch& match, const SoundRules& rules = {});

}  // namespace testsupport
