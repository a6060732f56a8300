/*
 * Holds the grammar of scripts and uses it in both directions. Forms lists the parameters a
 * command takes: AddCommand writes words by it, and ReadParams reads them back for ReadScript and
 * Describe. A command without a form is its code alone. ReadScript is strict and stops at the
 * first word out of place, while Describe passes over what it does not know. BuildScript puts
 * commands between the start and end words.
 */
#include "storeforward/scripts/ScriptTokenCollection.h"

#include <cstdio>

namespace scripts {

namespace {

using C = CScriptTokenCollection;

struct TokenInfo {
    uint16_t code;
    const char* description;
};

// Also decides which words are commands: IsCode accepts just the codes with a description here, so
// a code without a row is refused by ReadScript.
constexpr TokenInfo kTokens[] = {
    {C::ST_SET_PROFILE, "Set Profile"},
    {C::ST_QUERY_FLASH_INFO, "Query recorder flash information"},
    {C::ST_LIST_RECORDINGS, "List recordings"},
    {C::ST_QUERY_FREE_SPACE, "Query recorder free space"},
    {C::ST_QUERY_TIME, "Query Recorder current time"},
    {C::ST_QUERY_VERSION, "Query Recorder firmware version"},
    {C::ST_LIST_TIMERS, "List recorder timer schedule"},
    {C::ST_PROGRAM_TIMERS, "Program recorder timer schedule"},
    {C::ST_QUERY_BAD_BLOCKS, "Query recorder bad blocks"},
    {C::ST_VOX_SETTINGS, "Set/Query recorder VOX settings"},
    {C::ST_DOWNLOAD_ALL_FORMAT, "Download all and format recorder"},
    {C::ST_DOWNLOAD_ALL, "Download all, but do not format"},
    {C::ST_DOWNLOAD_FROM_FORMAT, "Download from specific file and format recorder"},
    {C::ST_DOWNLOAD_FROM, "Download from specific file"},
    {C::ST_RECORDER_TIMER_MODE, "Set recorder timer mode ON/OFF"},
    {C::ST_TX_QUERY_VERSION, "Query transmitter version"},
    {C::ST_TX_TIMER_MODE, "Set transmitter timer mode ON/OFF"},
    {C::ST_TX_PROGRAM_TIMERS, "Program transmitter timer schedule"},
};

// One parameter of a command form: an untagged word, or a tag with one or
// two value words (two: low 16 bits first).
struct Param {
    uint16_t tag;  // 0: the value word stands alone
    int words;     // value words
};

struct Form {
    uint16_t code;
    std::vector<Param> params;
};

// Built on the first call and never changed afterwards, so the pointers FormOf returns stay valid.
const std::vector<Form>& Forms() {
    static const std::vector<Form> forms = {
        {C::ST_RECORDER_TIMER_MODE, {{0, 1}}},
        {C::ST_PROGRAM_TIMERS, {{C::ST_TAG_INDEX, 1}, {C::ST_TAG_DATE, 2}, {C::ST_TAG_TIME, 2}, {C::ST_TAG_SECONDS, 2}}},
        {C::ST_TX_TIMER_MODE, {{C::ST_TAG_VALUE, 1}}},
        {C::ST_TX_PROGRAM_TIMERS, {{C::ST_TAG_INDEX, 1}, {C::ST_TAG_TIME, 2}, {C::ST_TAG_SECONDS, 2}}},
    };
    return forms;
}

// Null means the command takes no parameters; it does not mean the code is unknown.
const Form* FormOf(uint16_t code) {
    for (const Form& f : Forms())
        if (f.code == code)
            return &f;
    return nullptr;
}

bool IsCode(uint16_t word) { return !C::Description(word).empty(); }

// Reads the parameters of `form` from words[i...]; values receive them.
// Returns the words used, or the error.
ScriptReadError ReadParams(const Form& form, const std::vector<uint16_t>& words, size_t& i,
                           std::vector<uint32_t>& values) {
    // The index moves only past what was accepted, so on an error it points at the wrong tag or at
    // the place where words ran out. Values read before the error stay in the vector.
    for (const Param& p : form.params) {
        if (p.tag != 0) {
            if (i >= words.size())
                return ScriptReadError::Truncated;
            if (words[i] != p.tag)
                return ScriptReadError::BadTag;
            ++i;
        }
        // Checks room for the whole value at once, so the second word of a pair can be read below
        // without another test.
        if (i + static_cast<size_t>(p.words) > words.size())
            return ScriptReadError::Truncated;
        uint32_t value = words[i];
        // The second word is the high half: 0x99B7 then 0x0003 give 0x000399B7, which is 235959.
        if (p.words == 2)
            value |= uint32_t{words[i + 1]} << 16;
        i += static_cast<size_t>(p.words);
        values.push_back(value);
    }
    return ScriptReadError::None;
}

// Splits the number by its decimal digits: 20230415 becomes year 2023, month 4, day 15.
bool IsDateNumber(uint32_t v) { return DateTime(static_cast<int>(v / 10000), (v / 100) % 100, v % 100).IsValid(); }

// The upper limit holds the hour to 23, but minutes and seconds need their own tests: 126000 is
// below the limit and still refused for minute 60.
bool IsTimeNumber(uint32_t v) {
    return v <= 235959 && (v / 100) % 100 < 60 && v % 100 < 60;
}

bool ValuesFit(const Form& form, const std::vector<uint32_t>& values) {
    // ReadParams adds one value per parameter, so value k belongs to parameter k. Only dates and
    // times are tested; other values pass as they are.
    for (size_t k = 0; k < form.params.size() && k < values.size(); ++k) {
        if (form.params[k].tag == C::ST_TAG_DATE && !IsDateNumber(values[k]))
            return false;
        if (form.params[k].tag == C::ST_TAG_TIME && !IsTimeNumber(values[k]))
            return false;
    }
    return true;
}

}  // namespace

bool CScriptTokenCollection::Clear() {
    m_words.clear();
    return true;
}

bool CScriptTokenCollection::Add(uint32_t w) {
    m_words.push_back(static_cast<uint16_t>(w & 0xFFFF));
    return true;
}

bool CScriptTokenCollection::Append(const CScriptTokenCollection& other) {
    m_words.insert(m_words.end(), other.m_words.begin(), other.m_words.end());
    return true;
}

std::string CScriptTokenCollection::Encode() const {
    std::string text;
    text.reserve(m_words.size() * 4);
    // Four digits and the closing null fit, since a word is never wider than 16 bits.
    char hex[8];
    for (const uint16_t w : m_words) {
        std::snprintf(hex, sizeof hex, "%04X", static_cast<unsigned>(w));
        text += hex;
    }
    return text;
}

std::string CScriptTokenCollection::Describe() const {
    std::string text;
    for (size_t i = 0; i < m_words.size();) {
        const uint16_t w = m_words[i++];
        const std::string_view description = Description(w);
        if (description.empty())
            continue;
        text += description;
        text += "\r\n";
        if (const Form* form = FormOf(w)) {
            // Reads ahead with a copy of the index. If the parameters do not follow the form, i
            // stays just after the code and the next words are looked at one by one.
            size_t j = i;
            std::vector<uint32_t> values;
            if (ReadParams(*form, m_words, j, values) == ScriptReadError::None)
                i = j;
        }
    }
    return text;
}

// The view points at a string literal in the table, so it stays valid after the call.
std::string_view CScriptTokenCollection::Description(uint16_t code) {
    for (const TokenInfo& t : kTokens)
        if (t.code == code)
            return t.description;
    return {};
}

const std::vector<uint16_t>& CScriptTokenCollection::Codes() {
    static const std::vector<uint16_t> codes = [] {
        std::vector<uint16_t> c;
        for (const TokenInfo& t : kTokens)
            c.push_back(t.code);
        return c;
    }();
    return codes;
}

// Values beyond the form are ignored, as are all values of a command without one. A recorder
// program timer always takes 12 words: the code, two for the index, and three each for date, time
// and seconds.
void CScriptTokenCollection::AddCommand(const ScriptCommand& command) {
    Add(command.code);
    const Form* form = FormOf(command.code);
    if (!form)
        return;
    for (size_t k = 0; k < form->params.size(); ++k) {
        const uint32_t value = k < command.values.size() ? command.values[k] : 0;
        if (form->params[k].tag != 0)
            Add(form->params[k].tag);
        // A one-word parameter keeps just the low 16 bits of its value; a two-word one adds the
        // high half next, the order ReadParams expects.
        Add(value & 0xFFFF);
        if (form->params[k].words == 2)
            Add(value >> 16);
    }
}

// Adds the code alone, even for a command that has a form, so no zero values are filled in.
void CScriptTokenCollection::AddCommand(scripttokens command) { Add(command); }

// The value has no tag here: on gives 0204 0001.
void CScriptTokenCollection::AddRecorderTimerMode(bool on) { AddCommand({ST_RECORDER_TIMER_MODE, {on ? 1u : 0u}}); }

bool CScriptTokenCollection::AddProgramTimer(uint16_t index, const DateTime& start, uint32_t seconds) {
    // Tested before anything is added, so a refused timer leaves no half-written command.
    if (!start.IsValid())
        return false;
    const auto date = static_cast<uint32_t>(start.Year() * 10000 + start.Month() * 100 + start.Day());
    const auto time = static_cast<uint32_t>(start.Hour() * 10000 + start.Minute() * 100 + start.Second());
    // The date and time numbers exceed 16 bits, which is why their form gives them two words;
    // seconds may be as large for the same reason.
    AddCommand({ST_PROGRAM_TIMERS, {index, date, time, seconds}});
    return true;
}

// Unlike the recorder's mode, this value carries a tag: on gives 0401 0300 0001.
void CScriptTokenCollection::AddTxTimerMode(bool on) { AddCommand({ST_TX_TIMER_MODE, {on ? 1u : 0u}}); }

bool CScriptTokenCollection::AddTxProgramTimer(uint16_t index, int hour, int minute, int second, uint32_t seconds) {
    if (!DateTime::TimeOfDay(hour, minute, second).IsValid())
        return false;
    // The time is packed in decimal: 6:05:09 becomes 60509, which IsTimeNumber takes apart the
    // same way.
    AddCommand({ST_TX_PROGRAM_TIMERS, {index, static_cast<uint32_t>(hour * 10000 + minute * 100 + second), seconds}});
    return true;
}

void CScriptTokenCollection::AddFramed(const CScriptTokenCollection& body) {
    Add(kScriptStart);
    Append(body);
    Add(kScriptEnd);
}

// Start and end words count only where a command may stand, since ReadParams has already consumed
// parameter words. In 0001 0204 0001 00FF the second 0001 is the timer mode's value, and the
// result is one command. After an error, the commands read before it are still returned.
ScriptReadResult ReadScript(const std::vector<uint16_t>& words) {
    ScriptReadResult result;
    auto fail = [&](ScriptReadError e, size_t at) {
        result.error = e;
        result.at = at;
        return result;
    };
    if (words.empty())
        return fail(ScriptReadError::Truncated, 0);
    if (words[0] != C::kScriptStart)
        return fail(ScriptReadError::NoStart, 0);
    size_t i = 1;
    for (;;) {
        if (i >= words.size())
            return fail(ScriptReadError::Truncated, i);
        const size_t at = i;
        const uint16_t w = words[i++];
        if (w == C::kScriptEnd)
            break;
        if (!IsCode(w))
            return fail(ScriptReadError::UnknownWord, at);
        ScriptCommand command{w, {}};
        if (const Form* form = FormOf(w)) {
            const ScriptReadError e = ReadParams(*form, words, i, command.values);
            // Here the position is that of the offending parameter; for a bad value below it is
            // that of the command's code.
            if (e != ScriptReadError::None)
                return fail(e, i);
            if (!ValuesFit(*form, command.values))
                return fail(ScriptReadError::BadValue, at);
        }
        result.commands.push_back(std::move(command));
    }
    // The end word must also be the last: i already stands after it, so a difference means more
    // words follow.
    if (i != words.size())
        return fail(ScriptReadError::AfterEnd, i);
    return result;
}

// No commands still give a whole script, encoded as 000100FF.
CScriptTokenCollection BuildScript(const std::vector<ScriptCommand>& commands) {
    CScriptTokenCollection body;
    for (const ScriptCommand& c : commands)
        body.AddCommand(c);
    CScriptTokenCollection script;
    script.AddFramed(body);
    return script;
}

}  // namespace scripts
