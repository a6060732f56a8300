/*
 * Builds the V5 switch's command lines and interprets its answers, without keeping any state. The
 * dialogs count their radios from 0 while the switch reports its own numbers, so the line builders
 * turn a radio into a word and SwitchingRadio and FobRadio turn a reported number back into a
 * radio.
 */
#include "integrations/v5/V5Dialect.h"

#include <vector>

#include "common/TextHelpers.h"

namespace integrations::v5 {
namespace {

constexpr const char* kSwitchingTexts[] = {"TX", "V5", "BOTH"};
constexpr const char* kFobTexts[] = {"ANY", "DISABLED", "PAIRED"};
constexpr std::string_view kAckTalker = "$V2,ACK,RFSWITCH";

// The array length is deduced, so the range check follows the table. An index outside it takes the
// first entry: -1 gives "TX" or "ANY".
template <size_t N>
const char* Text(const char* const (&texts)[N], int radio) {
    return texts[radio >= 0 && radio < static_cast<int>(N) ? radio : 0];
}

}  // namespace

std::string SwitchingLine(int radio) {
    return std::string("$V2,RFSWITCH,SWITCHING,") + Text(kSwitchingTexts, radio) + "\r\n";
}

// A missing value and an unknown number differ: none gives radio 0, while 7 gives radio 2.
int SwitchingRadio(std::optional<int> value) {
    if (!value) return 0;
    return *value == 1 ? 1 : *value == 2 ? 0 : 2;
}

std::string FobLine(int radio) { return std::string("$V2,RFSWITCH,FOB,") + Text(kFobTexts, radio) + "\r\n"; }

int FobRadio(std::optional<int> value) {
    if (!value) return 0;
    return *value == 1 ? 1 : *value == 3 ? 2 : 0;
}

std::optional<int32_t> ParsePairCode(std::string_view text) {
    int32_t code = 0;
    if (!ParseLong(code, text) || code < 0) return std::nullopt;
    return code;
}

std::string PairLine(int32_t code) { return "$V2,RFSWITCH,PAIR," + std::to_string(code) + "\r\n"; }

std::optional<V5Reply> ParseReply(std::string_view line) {
    // Only an acknowledgement has leading noise cut off; a line without this text is split from
    // its first character.
    const size_t at = line.find(kAckTalker);
    if (at != std::string_view::npos && at > 0) line.remove_prefix(at);
    std::vector<std::string> f;
    SplitString(f, line, ',');
    // "$V2,ACK,RFSWITCH,FOB,3" gives keyword FOB and value "3"; the same line ending at FOB has
    // four fields and is accepted without a value.
    if (f.size() < 4) return std::nullopt;
    V5Reply r;
    r.acknowledged = f[1] == "ACK";
    r.keyword = f[3];
    if (f.size() > 4) r.value = f[4];
    return r;
}

// Matches anywhere in the line, so leading noise does no harm. PAIR belongs to the Fob dialog, and
// a command line, having neither ACK nor NAK, gives None.
V5Route RouteOf(std::string_view line) {
    struct Row {
        const char* text;
        V5Route route;
    };
    static constexpr Row rows[] = {
        {"$V2,ACK,RFSWITCH,FOB", V5Route::Fob},         {"$V2,ACK,RFSWITCH,PAIR", V5Route::Fob},
        {"$V2,NAK,RFSWITCH,FOB", V5Route::Fob},         {"$V2,NAK,RFSWITCH,PAIR", V5Route::Fob},
        {"$V2,ACK,RFSWITCH,SWITCHING", V5Route::Switching}, {"$V2,NAK,RFSWITCH,SWITCHING", V5Route::Switching},
    };
    for (const Row& r : rows)
        if (line.find(r.text) != std::string_view::npos) return r.route;
    return V5Route::None;
}

std::string MaskSecrets(std::string_view line) {
    std::string out(line);
    for (std::string_view form : {"$V2,RFSWITCH,PAIR,", "$V2,ACK,RFSWITCH,PAIR,"}) {
        // The code runs to the next comma, line end or end of text, and every occurrence is
        // replaced: "$V2,RFSWITCH,PAIR,1234" becomes "$V2,RFSWITCH,PAIR,****". The pair query has
        // no comma after PAIR and stays as it is.
        for (size_t at = out.find(form); at != std::string::npos; at = out.find(form, at + 1)) {
            const size_t from = at + form.size();
            const size_t end = out.find_first_of(",\r\n", from);
            const size_t stop = end == std::string::npos ? out.size() : end;
            if (stop > from) out.replace(from, stop - from, "****");
        }
    }
    return out;
}

}  // namespace integrations::v5
