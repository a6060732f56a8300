/*
 * Lines up a capture with the sound it should contain, frame by frame, and reports the first place
 * where they part. FindSound hands the work to an Aligner, which skips leading silence, finds the
 * expected frame the capture begins with, and then walks both sides together. Captured silence
 * that the expected sound does not have is counted as a gap, and any other difference ends the
 * search with a message. Describe turns the result into one line for a test's output.
 */
#include "tests/support/SoundComparison.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace testsupport {
namespace {

class Aligner {
public:
    // Sizes are turned into whole frames, so samples of an incomplete last frame are left out: 7
    // samples of 2 channels make 3 frames. A channel count of 0 is taken as 1 to keep the division
    // valid.
    Aligner(std::span<const int16_t> captured, std::span<const int16_t> expected, const SoundRules& rules)
        : m_cap(captured), m_exp(expected), m_rules(rules), m_ch(std::max<std::size_t>(1, rules.channels)),
          m_capFrames(captured.size() / m_ch), m_expFrames(expected.size() / m_ch) {}

    // Here j always counts captured frames and i expected ones. An empty capture ends at the first
    // check, like one of pure silence.
    SoundMatch Run() {
        SoundMatch m;
        std::size_t j = 0;
        while (j < m_capFrames && Silent(j)) ++j;
        if (j == m_capFrames) return Problem(m, "no sound was heard (" + Seconds(m_capFrames) + " of silence captured)");
        m.startFrame = j;

        // The captured frame at j is not silent, so near-zero expected frames cannot anchor the
        // match. They are passed over and count as missing: 10 quiet frames at the start give 10
        // missing frames.
        std::size_t i = 0;
        // With the default 400 frames at 8000 Hz, up to 0.050 s of the start may be lost.
        const std::size_t lastStart = std::min(m_rules.maxMissingStartFrames, m_expFrames);
        while (i <= lastStart && i < m_expFrames && (NearZero(i) || !WindowAgrees(j, i))) ++i;
        if (i > lastStart || i == m_expFrames)
            return Problem(m, "the sound heard from " + Seconds(j) + " is not the expected sound from any point of its first " +
                                  Seconds(lastStart) + Samples(j, 0));
        m.missingStartFrames = i;

        while (i < m_expFrames) {
            if (j >= m_capFrames)
                return Problem(m, "the capture ends " + Seconds(m_expFrames - i) + " before the expected sound does");
            // Agreement is tried before silence, so zeros pair up with quiet expected frames
            // first. If 150 zeros are captured where 50 quiet frames and then a loud one are
            // expected, 50 are matched and 100 form the gap.
            if (Agrees(j, i)) {
                ++i;
                ++j;
                continue;
            }
            if (!Silent(j))
                return Problem(m, "the sound heard differs from the expected sound at " + Seconds(i) + " of it (" +
                                      Seconds(j) + " into the capture)" + Samples(j, i));
            // g ends on the first captured frame with sound after the gap; a capture that has none
            // means the sound broke off.
            std::size_t g = j;
            while (g < m_capFrames && Silent(g)) ++g;
            if (g == m_capFrames)
                return Problem(m, "the sound stopped at " + Seconds(i) + " of " + Seconds(m_expFrames) + " (" +
                                      Seconds(j) + " into the capture)");
            // The silence may have hidden expected frames that are themselves silent.
            std::size_t k = i;
            while (k < m_expFrames && !WindowAgrees(g, k) && NearZero(k) && k - i < m_rules.window) ++k;
            if (k == m_expFrames || !WindowAgrees(g, k))
                return Problem(m, "after a silence of " + Seconds(g - j) + " at " + Seconds(i) +
                                      " of the expected sound, the sound heard does not go on with it" + Samples(g, i));
            ++m.gaps;
            // A silence of 800 frames, after which the sound goes on at frame i itself, adds 800,
            // which Describe shows as 0.100 s at 8000 Hz.
            m.insertedFrames += g - j > k - i ? (g - j) - (k - i) : 0;
            i = k;
            j = g;
        }
        // Only exact zeros may follow the end; the tolerance does not apply here.
        for (std::size_t t = j; t < m_capFrames; ++t)
            if (!Silent(t)) return Problem(m, "sound was heard " + Seconds(t - j) + " after the expected sound ended");
        m.found = true;
        return m;
    }

private:
    int16_t Cap(std::size_t frame, std::size_t c) const { return m_cap[frame * m_ch + c]; }
    int16_t Exp(std::size_t frame, std::size_t c) const { return m_exp[frame * m_ch + c]; }
    // Silence means zero in every channel, so a sample of 1 already counts as sound.
    bool Silent(std::size_t j) const {
        for (std::size_t c = 0; c < m_ch; ++c)
            if (Cap(j, c) != 0) return false;
        return true;
    }
    bool NearZero(std::size_t i) const {
        for (std::size_t c = 0; c < m_ch; ++c)
            if (std::abs(Exp(i, c)) > m_rules.tolerance) return false;
        return true;
    }
    bool Agrees(std::size_t j, std::size_t i) const {
        for (std::size_t c = 0; c < m_ch; ++c)
            if (std::abs(static_cast<int>(Cap(j, c)) - Exp(i, c)) > m_rules.tolerance) return false;
        return true;
    }
    // The next window frames (fewer at the end of the expected sound) agree.
    bool WindowAgrees(std::size_t j, std::size_t i) const {
        // With a window of 64 and 10 expected frames left, 10 are compared. At i == m_expFrames
        // nothing would be compared and the answer would be true, so callers check for the end
        // first.
        const std::size_t n = std::min(m_rules.window, m_expFrames - i);
        if (j + n > m_capFrames) return false;
        for (std::size_t k = 0; k < n; ++k)
            if (!Agrees(j + k, i + k)) return false;
        return true;
    }
    std::string Seconds(std::size_t frames) const {
        char text[32];
        std::snprintf(text, sizeof text, "%.3f s", static_cast<double>(frames) / std::max<uint32_t>(1, m_rules.sampleRate));
        return text;
    }
    // The first few samples heard at j and expected at i.
    std::string Samples(std::size_t j, std::size_t i) const {
        std::string heard, expected;
        // Up to six frames from each side, fewer where a side ends: 12 samples each for stereo.
        for (std::size_t k = 0; k < 6 * m_ch; ++k) {
            if (j * m_ch + k < m_cap.size()) heard += " " + std::to_string(m_cap[j * m_ch + k]);
            if (i * m_ch + k < m_exp.size()) expected += " " + std::to_string(m_exp[i * m_ch + k]);
        }
        return "; heard" + heard + ", expected" + expected;
    }
    // The start and gap figures gathered before the failure stay in the result.
    SoundMatch Problem(SoundMatch& m, const std::string& text) const {
        m.found = false;
        m.problem = text;
        return m;
    }

    std::span<const int16_t> m_cap, m_exp;
    const SoundRules& m_rules;
    // The order matters: members are initialised as declared, and both frame counts divide by
    // m_ch.
    std::size_t m_ch, m_capFrames, m_expFrames;
};

}  // namespace

SoundMatch FindSound(std::span<const int16_t> captured, std::span<const int16_t> expected, const SoundRules& rules) {
    // Answered here so that the message names the empty expected side and not the capture.
    if (expected.empty()) {
        SoundMatch m;
        m.problem = "no expected sound";
        return m;
    }
    return Aligner(captured, expected, rules).Run();
}

std::string Describe(const SoundMatch& match, const SoundRules& rules) {
    if (!match.found) return match.problem;
    // A floating-point rate keeps the fractions below: 400 frames at 8000 Hz print as 0.050 s.
    const double rate = std::max<uint32_t>(1, rules.sampleRate);
    char text[160];
    std::snprintf(text, sizeof text, "heard from %.3f s, %.3f s missing at the start, %zu silences inside (%.3f s)",
                  match.startFrame / rate, match.missingStartFrames / rate, match.gaps, match.insertedFrames / rate);
    return text;
}

}  // namespace testsupport
