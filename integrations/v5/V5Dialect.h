#pragma once
// The V5 radio switch's lines ("$V2,RFSWITCH,"): its switching mode, the key
// fob's mode and the pairing code, and the acknowledgements that carry them
// back ("$V2,ACK,RFSWITCH,<keyword>,<value>").
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace integrations::v5 {

inline constexpr const char* kQuerySwitching = "$V2,RFSWITCH,SWITCHING\r\n";
inline constexpr const char* kQueryPair = "$V2,RFSWITCH,PAIR\r\n";
inline constexpr const char* kQueryFob = "$V2,RFSWITCH,FOB\r\n";

// Switching radios: 0 "TX" (wire 2), 1 "V5" (wire 1), 2 "BOTH" (wire 3).
std::string SwitchingLine(int radio);
// A reply value as the radio it selects: 1 V5, 2 TX, any other BOTH; an
// unreadable value TX.
int SwitchingRadio(std::optional<int> value);
// Fob radios: 0 "ANY" (wire 2), 1 "DISABLED" (wire 1), 2 "PAIRED" (wire 3).
std::string FobLine(int radio);
// 1 DISABLED, 2 ANY, 3 PAIRED, any other (or unreadable) ANY.
int FobRadio(std::optional<int> value);
inline constexpr int kFobPaired = 2;

// A pairing code: a whole number from 0 to 2147483647 (the switch keeps a
// signed 32-bit value); none for anything else.
std::optional<int32_t> ParsePairCode(std::string_view text);
std::string PairLine(int32_t code);

// An acknowledgement or refusal of the switch, read from its
// "$V2,ACK,RFSWITCH" on (noise before it dropped). None with fewer than
// four fields.
struct V5Reply {
    bool acknowledged = false;  // field 1 is "ACK"
    std::string keyword;        // field 3
    std::optional<std::string> value;  // field 4, when the reply has one
};
std::optional<V5Reply> ParseReply(std::string_view line);

// Which settings dialog an acknowledgement or refusal belongs to.
enum class V5Route { None, Fob, Switching };
V5Route RouteOf(std::string_view line);

// Lines with the pairing code shown as "****".
std::string MaskSecrets(std::string_view line);

}  // namespace integrations::v5
