#pragma once
// The ".sfs" script file: one line, the encoded script (four upper-case
// hexadecimal digits per word), then CR LF; 8-bit text, no byte-order mark.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "storeforward/scripts/ScriptTokenCollection.h"

namespace scripts {

// More words than any receiver script holds: longer text is refused
// before it is read into memory.
inline constexpr size_t kMaxScriptWords = 16384;

enum class ScriptTextError {
    None,
    Empty,            // no words at all
    NotHex,           // a character that is no hexadecimal digit
    TruncatedWord,    // the digits end inside a word
    MoreThanOneLine,  // text after the line end
    TooLong,          // more than kMaxScriptWords words
};

// The words of an encoded script (either case; one trailing CR LF or LF
// allowed). `at` receives the character where decoding stopped.
ScriptTextError DecodeScriptText(std::string_view text, std::vector<uint16_t>& words, size_t* at = nullptr);

struct ScriptFileResult {
    enum Kind { Ok, OpenFailed, WriteFailed, ReadFailed, NotText, NotAScript } kind = Ok;
    int cause = 0;  // the file error's cause code
    ScriptTextError textError = ScriptTextError::None;
    ScriptReadError scriptError = ScriptReadError::None;
    size_t at = 0;  // the character (NotText) or word (NotAScript) where reading stopped
};

// Creates (replaces) the file with the encoded script and CR LF.
ScriptFileResult WriteScriptFile(const std::string& path, const CScriptTokenCollection& script);
// The same for a script that is already encoded.
ScriptFileResult WriteScriptFile(const std::string& path, std::string_view encoded);
// Reads a file and checks it as a whole script (see ReadScript); script
// receives the words that were read, whole script or not.
ScriptFileResult ReadScriptFile(const std::string& path, CScriptTokenCollection& script);

}  // namespace scripts
