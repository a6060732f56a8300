#pragma once
// The W2 Plus receiver's lines: the receiver's talker "$KRC" (answers
// "$KRA", messages "$KRM", refusals "$KRN") and its second unit's "$KPC"
// ("$KPA", "$KPM", "$KPN"), the queries, the settings and the reply fields.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace integrations::w2plus {

inline constexpr const char* kQueryReceiverVersion = "$KRC,,VER\r\n";
inline constexpr const char* kQueryUnitVersion = "$KPC,,VER\r\n";
inline constexpr const char* kQuerySignal = "$KPC,,RSQ\r\n";
// The state queries sent when the window shows and when the link returns.
const std::vector<std::string>& StateQueries();

inline constexpr int kMinChannel = 1;
inline constexpr int kMaxChannel = 6;

// "$KRC,,CHN,<channel-1>\r\n" for a channel of 1..6.
std::string ChannelLine(int channel);
std::string LnaLine(bool on);
// Tone radio 0: first tone on, 1: second tone on, 2: both off.
std::string ToneLine(int toneRadio);
std::string LedLine(bool on);

// The text from the first reply talker on ("xx$KRA,..." -> "$KRA,..."), in
// the order the main window looks for them; none when the line holds none.
std::optional<std::string> TextFromTalker(std::string_view line);

// A reply split into its talker's unit ('R' receiver, 'P' second unit), its
// kind ('A' answer, 'M' message, 'N' refusal, or another letter), its
// keyword (field 2) and all its fields.
struct W2Reply {
    char unit = 0;
    char kind = 0;
    std::string keyword;
    std::vector<std::string> fields;
};
W2Reply SplitReply(std::string_view line);

// A 16-bit field; none when it is not one.
std::optional<int16_t> ShortField(const W2Reply& reply, size_t index);

}  // namespace integrations::w2plus
