/*
 * Builds and takes apart the text exchanged with the bridge manager. ParsePipeList cuts a list
 * answer into lines, splits each with SplitPipePair and keeps a pair only when CheckPipeName
 * accepts both names. LineFramer collects stream bytes until TakeLine can hand out a whole line,
 * in the form AckValue compares with a prefix. One Append may complete several lines, so TakeLine
 * has to be called until it returns nothing.
 */
#include "links/PipeBridgeMessages.h"

#include <cinttypes>
#include <cstdio>

namespace {

constexpr size_t kLogTextLimit = 80;

// Plain range tests keep the locale out of it, which isalnum would not.
bool IsNameCharacter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
           c == '-';
}

}  // namespace

std::string PipeBaudLine(uint32_t baud) {
    char line[40];
    std::snprintf(line, sizeof line, "$PIPE,BAUD,%" PRIu32 "\r\n", baud);
    return line;
}

// The order of the checks picks the fault reported: a name holding both a space and a byte from
// 0x80 up is NonAscii, because the whole name is scanned for such bytes first.
PipeNameFault CheckPipeName(std::string_view name) {
    if (name.empty()) return PipeNameFault::Empty;
    if (name.size() > kMaxPipeNameLength) return PipeNameFault::TooLong;
    for (char c : name)
        if (static_cast<unsigned char>(c) >= 0x80) return PipeNameFault::NonAscii;
    for (char c : name)
        if (!IsNameCharacter(c)) return PipeNameFault::BadCharacter;
    // Single dots pass: "a.b" is accepted, "a..b" is not.
    if (name == "." || name.find("..") != std::string_view::npos) return PipeNameFault::DotDot;
    return PipeNameFault::None;
}

const char* DescribePipeNameFault(PipeNameFault fault) {
    switch (fault) {
        case PipeNameFault::None: return "accepted";
        case PipeNameFault::Empty: return "empty";
        case PipeNameFault::TooLong: return "too long";
        case PipeNameFault::NonAscii: return "not ASCII";
        case PipeNameFault::BadCharacter: return "a character other than letters, digits, '.', '_' or '-'";
        case PipeNameFault::DotDot: return "dots that leave the folder";
    }
    return "refused";
}

bool SplitPipePair(std::string_view line, PipePair* pair) {
    const size_t colon = line.find(':');
    // For "a:" the colon is at 1 and the size is 2, so 1 + 1 >= 2 refuses the empty right side. A
    // second colon stays in dataPipe, where CheckPipeName refuses it.
    if (colon == std::string_view::npos || colon == 0 || colon + 1 >= line.size()) return false;
    pair->controlPipe = std::string(line.substr(0, colon));
    pair->dataPipe = std::string(line.substr(colon + 1));
    return true;
}

std::vector<PipePair> ParsePipeList(std::string_view answer, std::vector<RefusedPipeName>* refused) {
    std::vector<PipePair> pairs;
    if (answer.find(kBridgeNoPipes) != std::string_view::npos) return pairs;
    size_t start = 0;
    // Text after the last CR LF is never taken, so an answer cut off in the middle yields no
    // shortened name.
    for (size_t end = answer.find("\r\n"); end != std::string_view::npos; end = answer.find("\r\n", start)) {
        PipePair pair;
        const bool split = SplitPipePair(answer.substr(start, end - start), &pair);
        start = end + 2;
        if (!split) continue;
        bool safe = true;
        for (const std::string* name : {&pair.controlPipe, &pair.dataPipe}) {
            const PipeNameFault fault = CheckPipeName(*name);
            if (fault == PipeNameFault::None) continue;
            safe = false;
            // Both names are checked even if the first fails, so one pair can add two entries.
            if (refused) refused->push_back({*name, fault});
        }
        if (safe) pairs.push_back(std::move(pair));
    }
    return pairs;
}

std::optional<std::string> AckValue(std::string_view line, std::string_view prefix) {
    // substr stops at the end of a shorter line, which then compares unequal.
    if (line.substr(0, prefix.size()) != prefix) return std::nullopt;
    return std::string(line.substr(prefix.size()));
}

bool IsCleanBridgeText(std::string_view text) {
    for (char c : text) {
        const auto b = static_cast<unsigned char>(c);
        // The unsigned value matters: where char is signed, bytes from 0x80 up would be negative
        // and fail the first test. As it is, UTF-8 names pass.
        if (b < 0x20 || b == 0x7F) return false;
    }
    return true;
}

std::string PrintableForLog(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size() && i < kLogTextLimit; ++i) {
        const auto b = static_cast<unsigned char>(text[i]);
        // The backslash is escaped too, as \x5C, so a literal "\x41" in the text cannot be taken
        // for an escaped byte.
        if (b >= 0x20 && b < 0x7F && b != '\\') {
            out += static_cast<char>(b);
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", b);
            out += escaped;
        }
    }
    if (text.size() > kLogTextLimit) out += "...";
    return out;
}

void LineFramer::Append(std::string_view bytes) {
    m_buffer.append(bytes);
    // Nothing is dropped while a whole line is waiting, so lines not yet taken survive a long
    // Append.
    if (m_buffer.size() <= m_limit || m_buffer.find("\r\n") != std::string::npos) return;
    // Keep a CR that a following LF may still complete.
    const bool keepCr = m_buffer.back() == '\r';
    m_buffer.clear();
    if (keepCr) m_buffer.push_back('\r');
}

std::optional<std::string> LineFramer::TakeLine() {
    const size_t end = m_buffer.find("\r\n");
    if (end == std::string::npos) return std::nullopt;
    std::string line = m_buffer.substr(0, end);
    m_buffer.erase(0, end + 2);
    return line;
}
