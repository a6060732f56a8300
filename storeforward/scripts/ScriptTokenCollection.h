#pragma once
// A receiver script: an ordered list of 16-bit words (a start word, commands
// with their parameters, an end word) with the table of command codes and
// their descriptions. The receiver takes it as text, each word as four
// upper-case hexadecimal digits.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/DateTime.h"

namespace scripts {

// A command of a script with its values in the order of its form:
// recorder timer mode: on; program timers: index, YYYYMMDD, HHMMSS, seconds;
// transmitter timer mode: value; transmitter program timers: index, HHMMSS,
// seconds; the other commands: none.
struct ScriptCommand {
    uint16_t code = 0;
    std::vector<uint32_t> values;
    friend bool operator==(const ScriptCommand&, const ScriptCommand&) = default;
};

class CScriptTokenCollection {
public:
    // The command codes; the high byte groups them: 0x01 recorder queries
    // and settings, 0x02 recorder downloads and timer mode, 0x04 transmitter.
    enum scripttokens : uint16_t {
        ST_SET_PROFILE = 0x0102,
        ST_QUERY_FLASH_INFO = 0x0103,
        ST_LIST_RECORDINGS = 0x0104,
        ST_QUERY_FREE_SPACE = 0x0105,
        ST_QUERY_TIME = 0x0106,
        ST_QUERY_VERSION = 0x0107,
        ST_LIST_TIMERS = 0x0109,
        ST_PROGRAM_TIMERS = 0x010A,
        ST_QUERY_BAD_BLOCKS = 0x010B,
        ST_VOX_SETTINGS = 0x010C,
        ST_DOWNLOAD_ALL_FORMAT = 0x0200,
        ST_DOWNLOAD_ALL = 0x0201,
        ST_DOWNLOAD_FROM_FORMAT = 0x0202,
        ST_DOWNLOAD_FROM = 0x0203,
        ST_RECORDER_TIMER_MODE = 0x0204,
        ST_TX_QUERY_VERSION = 0x0400,
        ST_TX_TIMER_MODE = 0x0401,
        ST_TX_PROGRAM_TIMERS = 0x0402,
    };
    // ScriptParamTag: words that introduce the value words after a command.
    enum ScriptParamTag : uint16_t {
        ST_TAG_VALUE = 0x0300,    // one word: 0 off, 1 on
        ST_TAG_INDEX = 0x0301,    // one word: a timer number
        ST_TAG_SECONDS = 0x0304,  // two words, low first: a duration
        ST_TAG_TIME = 0x0307,     // two words, low first: HHMMSS as a number
        ST_TAG_DATE = 0x0308,     // two words, low first: YYYYMMDD as a number
    };
    static constexpr uint16_t kScriptStart = 0x0001;
    static constexpr uint16_t kScriptEnd = 0x00FF;

    CScriptTokenCollection() = default;
    virtual ~CScriptTokenCollection() = default;

    bool Clear();
    bool IsEmpty() const { return m_words.empty(); }
    // The low 16 bits of w.
    bool Add(uint32_t w);
    bool Append(const CScriptTokenCollection& other);
    const std::vector<uint16_t>& Words() const { return m_words; }

    // Every word as "%04X", back to back.
    std::string Encode() const;
    // The description of every command, each followed by CR LF. A
    // command's parameter words are passed over when they follow its form,
    // so a value that happens to equal a command code is not taken for one.
    std::string Describe() const;

    // The description of a command code; empty for any other word.
    static std::string_view Description(uint16_t code);
    // The codes in table order.
    static const std::vector<uint16_t>& Codes();

    // A command in its form: its parameter words after its code (a command
    // without a form takes none); missing values are 0.
    void AddCommand(const ScriptCommand& command);
    // The command forms the wizard builds.
    void AddCommand(scripttokens command);  // a command without parameters
    void AddRecorderTimerMode(bool on);
    // False (nothing added) when start is not a valid date and time.
    bool AddProgramTimer(uint16_t index, const DateTime& start, uint32_t seconds);
    void AddTxTimerMode(bool on);
    // False (nothing added) for a time of day that does not exist.
    bool AddTxProgramTimer(uint16_t index, int hour, int minute, int second, uint32_t seconds);
    void AddFramed(const CScriptTokenCollection& body);  // start word, body, end word

private:
    std::vector<uint16_t> m_words;
};

enum class ScriptReadError {
    None,
    NoStart,      // the first word is not the start word
    UnknownWord,  // a word that is no command where a command must stand
    Truncated,    // the words end inside a command or before the end word
    BadTag,       // a command's parameters do not follow its form
    BadValue,     // a value its form does not allow (a date or time that does not exist)
    AfterEnd,     // words after the end word
};

struct ScriptReadResult {
    ScriptReadError error = ScriptReadError::None;
    size_t at = 0;  // index of the word where reading stopped
    std::vector<ScriptCommand> commands;
};

// Reads a whole script (start word, commands, end word).
ScriptReadResult ReadScript(const std::vector<uint16_t>& words);
// The words of such commands, framed: ReadScript gives them back.
CScriptTokenCollection BuildScript(const std::vector<ScriptCommand>& commands);

}  // namespace scripts
