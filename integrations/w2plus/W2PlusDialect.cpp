/*
 * Builds the command lines for the receiver and takes its replies apart, without keeping any
 * state. A received text is first cut to its talker, then split into fields, from which numbers
 * are read one at a time.
 */
#include "integrations/w2plus/W2PlusDialect.h"

#include "common/TextHelpers.h"

namespace integrations::w2plus {

const std::vector<std::string>& StateQueries() {
    static const std::vector<std::string> queries = {"$KRC,,CHN\r\n", "$KRC,,LNA\r\n", "$KRC,,LED\r\n",
                                                     "$KRC,,TON\r\n", kQuerySignal};
    return queries;
}

// The line counts channels from 0: channel 1 gives "CHN,0" and 6 gives "CHN,5". The range is the
// caller's to check.
std::string ChannelLine(int channel) { return "$KRC,,CHN," + std::to_string(channel - 1) + "\r\n"; }

std::string LnaLine(bool on) { return on ? "$KRC,,LNA,ON\r\n" : "$KRC,,LNA,OFF\r\n"; }

std::string ToneLine(int toneRadio) {
    switch (toneRadio) {
        case 0: return "$KRC,,TON,ON,OFF\r\n";
        case 1: return "$KRC,,TON,OFF,ON\r\n";
        default: return "$KRC,,TON,OFF,OFF\r\n";
    }
}

std::string LedLine(bool on) { return on ? "$KRC,,LED,ON\r\n" : "$KRC,,LED,OFF\r\n"; }

std::optional<std::string> TextFromTalker(std::string_view line) {
    // The order of this list decides, not the position in the line: with both "$KRA," and a later
    // "$KPA," the text starts at "$KPA,".
    for (const char* talker : {"$KPA,", "$KPM,", "$KPN,", "$KRA,", "$KRM,", "$KRN,"}) {
        const size_t at = line.find(talker);
        if (at != std::string_view::npos) return std::string(line.substr(at));
    }
    return std::nullopt;
}

W2Reply SplitReply(std::string_view line) {
    W2Reply r;
    SplitString(r.fields, line, ',');
    const std::string& talker = r.fields[0];
    // In "$KRA" these are 'R' and 'A'. A shorter talker leaves both 0, which matches no unit or
    // kind.
    if (talker.size() >= 4) {
        r.unit = talker[2];
        r.kind = talker[3];
    }
    if (r.fields.size() > 2) r.keyword = r.fields[2];
    return r;
}

std::optional<int16_t> ShortField(const W2Reply& reply, size_t index) {
    int16_t value = 0;
    if (index >= reply.fields.size() || !ParseShort(value, reply.fields[index])) return std::nullopt;
    return value;
}

}  // namespace integrations::w2plus
