/*
 * Keeps a process-wide table of texts by numeric id, filled from XML or one entry at a time, and
 * checks translated printf formats before handing them out. LoadStringTableXml lets an XmlReader
 * parse the whole document into a private map and merges it into the table only on success.
 * LoadFormatString reduces the stored text and the expected format to their conversions with
 * FormatConversions; if they differ, it returns the fallback and records the mismatch. One shared
 * mutex guards the entries and the mismatches, with lookups sharing it and changes taking it
 * alone.
 */
#include "platform/StringTable.h"

#include <mutex>
#include <shared_mutex>
#include <vector>

namespace platform {

namespace {

struct Table {
    std::shared_mutex mutex;
    std::map<uint32_t, std::string> entries;
    std::vector<FormatMismatch> mismatches;
};

// Allocated once and never freed, so strings can still be looked up while other static objects are
// being destroyed at exit.
Table& TheTable() {
    static Table* table = new Table;
    return *table;
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// ---- a small reader for the table's XML ----

class XmlReader {
public:
    // Keeps a reference, not a copy: the text must outlive the reader.
    explicit XmlReader(const std::string& text) : m_s(text) {}

    bool Parse(std::map<uint32_t, std::string>& out);
    const std::string& Error() const { return m_error; }

private:
    // Keeps the first error only, and returns false so that callers can fail in one statement. The
    // line number comes from m_pos, which must therefore still be at the fault.
    bool Fail(const std::string& what) {
        if (m_error.empty())
            m_error = what + " at line " + std::to_string(Line());
        return false;
    }
    int Line() const {
        int line = 1;
        for (size_t i = 0; i < m_pos && i < m_s.size(); ++i)
            line += m_s[i] == '\n';
        return line;
    }
    bool AtEnd() const { return m_pos >= m_s.size(); }
    // At the end of the text this compares against nothing and gives false, so no AtEnd test is
    // needed first. It relies on m_pos never passing the size.
    bool LookingAt(const char* s) const { return m_s.compare(m_pos, std::char_traits<char>::length(s), s) == 0; }
    void SkipSpace() {
        while (!AtEnd() && (m_s[m_pos] == ' ' || m_s[m_pos] == '\t' || m_s[m_pos] == '\r' || m_s[m_pos] == '\n'))
            ++m_pos;
    }
    bool SkipPast(const char* end, const char* what) {
        const size_t found = m_s.find(end, m_pos);
        if (found == std::string::npos)
            return Fail(std::string("unterminated ") + what);
        m_pos = found + std::char_traits<char>::length(end);
        return true;
    }
    // Comments, processing instructions and a plain doctype between elements.
    bool SkipMisc();
    bool ReadName(std::string& name);
    struct Tag {
        std::string name;
        std::vector<std::pair<std::string, std::string>> attributes;
        // Set for a self-closing tag, which has no text and no end tag to read.
        bool empty = false;
    };
    bool ReadStartTag(Tag& tag);
    bool ReadEndTag(const std::string& name);
    bool DecodeEntity(std::string& out);
    bool ReadText(std::string& out);

    const std::string& m_s;
    size_t m_pos = 0;
    std::string m_error;
};

// Bytes from 0x80 up are taken as parts of non-ASCII letters; Parse has already checked that the
// text is valid UTF-8.
bool IsNameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || IsDigit(c) || c == '_' || c == '-' ||
           c == '.' || c == ':' || static_cast<unsigned char>(c) >= 0x80;
}

// Expects a valid code point, which DecodeEntity ensures. For example 0x20AC takes the three-byte
// branch and becomes E2 82 AC.
void AppendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Offset of the first byte that is not valid UTF-8, or npos.
size_t InvalidUtf8At(const std::string& s) {
    size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        size_t len;
        uint32_t cp;
        if (c < 0x80) { ++i; continue; }
        if ((c & 0xE0) == 0xC0) { len = 2; cp = c & 0x1F; }
        else if ((c & 0xF0) == 0xE0) { len = 3; cp = c & 0x0F; }
        else if ((c & 0xF8) == 0xF0) { len = 4; cp = c & 0x07; }
        else return i;
        // A sequence cut off by the end of the text is invalid, and the continuation bytes below
        // must not be read past it.
        if (i + len > s.size())
            return i;
        for (size_t k = 1; k < len; ++k) {
            const auto cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80)
                return i;
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Rejects overlong forms, surrogates and values above the Unicode range. C0 80 decodes to
        // 0, which is below the two-byte minimum of 0x80.
        const uint32_t minimum = len == 2 ? 0x80 : len == 3 ? 0x800 : 0x10000;
        if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return i;
        i += len;
    }
    return std::string::npos;
}

bool XmlReader::SkipMisc() {
    for (;;) {
        SkipSpace();
        if (LookingAt("<!--")) {
            if (!SkipPast("-->", "comment"))
                return false;
        } else if (LookingAt("<?")) {
            if (!SkipPast("?>", "processing instruction"))
                return false;
        } else if (LookingAt("<!DOCTYPE")) {
            const size_t close = m_s.find('>', m_pos);
            // Without a "[" this is npos, the largest value, so the comparison below passes; a "["
            // after the closing ">" belongs to later content and is ignored too.
            const size_t subset = m_s.find('[', m_pos);
            if (close == std::string::npos)
                return Fail("unterminated doctype");
            // Entity declarations are not supported, so neither is a subset.
            if (subset < close)
                return Fail("doctype with declarations");
            m_pos = close + 1;
        } else {
            return true;
        }
    }
}

bool XmlReader::ReadName(std::string& name) {
    const size_t start = m_pos;
    while (!AtEnd() && IsNameChar(m_s[m_pos]))
        ++m_pos;
    if (m_pos == start)
        return Fail("name expected");
    name = m_s.substr(start, m_pos - start);
    return true;
}

bool XmlReader::ReadStartTag(Tag& tag) {
    if (AtEnd() || m_s[m_pos] != '<')
        return Fail("element expected");
    ++m_pos;
    if (!ReadName(tag.name))
        return false;
    for (;;) {
        // Each pass handles one attribute or the end of the tag, so attributes are kept in
        // document order, duplicates included.
        SkipSpace();
        if (AtEnd())
            return Fail("unterminated tag <" + tag.name + ">");
        if (LookingAt("/>")) {
            m_pos += 2;
            tag.empty = true;
            return true;
        }
        if (m_s[m_pos] == '>') {
            ++m_pos;
            return true;
        }
        std::string attr;
        if (!ReadName(attr))
            return false;
        SkipSpace();
        if (AtEnd() || m_s[m_pos] != '=')
            return Fail("\"=\" expected after " + attr);
        ++m_pos;
        SkipSpace();
        if (AtEnd() || (m_s[m_pos] != '"' && m_s[m_pos] != '\''))
            return Fail("quoted value expected for " + attr);
        // The value runs to the same kind of quote that opened it, so the other kind may appear
        // inside.
        const char quote = m_s[m_pos++];
        std::string value;
        while (!AtEnd() && m_s[m_pos] != quote) {
            if (m_s[m_pos] == '<')
                return Fail("\"<\" in the value of " + attr);
            if (m_s[m_pos] == '&') {
                if (!DecodeEntity(value))
                    return false;
            } else {
                value += m_s[m_pos++];
            }
        }
        if (AtEnd())
            return Fail("unterminated value of " + attr);
        ++m_pos;
        tag.attributes.emplace_back(attr, value);
    }
}

bool XmlReader::ReadEndTag(const std::string& name) {
    if (!LookingAt("</"))
        return Fail("</" + name + "> expected");
    m_pos += 2;
    std::string got;
    if (!ReadName(got))
        return false;
    if (got != name)
        return Fail("</" + name + "> expected, found </" + got + ">");
    SkipSpace();
    if (AtEnd() || m_s[m_pos] != '>')
        return Fail("unterminated </" + name + ">");
    ++m_pos;
    return true;
}

bool XmlReader::DecodeEntity(std::string& out) {
    // m_pos is at the "&" here. The distance limit keeps a stray "&" from pairing with a semicolon
    // far away, yet leaves room for the longest ordinary reference, such as &#x10FFFF; with its
    // semicolon 9 places on.
    const size_t semi = m_s.find(';', m_pos);
    if (semi == std::string::npos || semi - m_pos > 12)
        return Fail("\"&\" that starts no entity");
    const std::string name = m_s.substr(m_pos + 1, semi - m_pos - 1);
    static const std::pair<const char*, char> named[] = {
        {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};
    for (const auto& [n, c] : named) {
        if (name == n) {
            out += c;
            m_pos = semi + 1;
            return true;
        }
    }
    if (name.size() >= 2 && name[0] == '#') {
        const bool hex = name[1] == 'x' || name[1] == 'X';
        const size_t first = hex ? 2 : 1;
        uint32_t cp = 0;
        bool ok = first < name.size();
        for (size_t i = first; ok && i < name.size(); ++i) {
            const char c = name[i];
            uint32_t digit;
            if (IsDigit(c))
                digit = static_cast<uint32_t>(c - '0');
            else if (hex && c >= 'a' && c <= 'f')
                digit = static_cast<uint32_t>(c - 'a' + 10);
            else if (hex && c >= 'A' && c <= 'F')
                digit = static_cast<uint32_t>(c - 'A' + 10);
            else
                ok = false;
            if (ok) {
                cp = cp * (hex ? 16 : 10) + digit;
                // Testing after each digit stops the loop before cp can overflow: the largest
                // accepted value times 16 plus 15 still fits in 32 bits.
                ok = cp <= 0x10FFFF;
            }
        }
        // Zero is refused here as the raw NUL byte is in Parse, and surrogates are refused because
        // they have no valid UTF-8 form.
        if (ok && cp != 0 && !(cp >= 0xD800 && cp <= 0xDFFF)) {
            AppendUtf8(out, cp);
            m_pos = semi + 1;
            return true;
        }
        return Fail("bad character reference &" + name + ";");
    }
    return Fail("unknown entity &" + name + ";");
}

// Text up to the next tag. The translators write line breaks and tabs as
// "\n" and "\t"; a character reference (&#92;n) keeps a real backslash.
bool XmlReader::ReadText(std::string& out) {
    while (!AtEnd()) {
        if (LookingAt("<![CDATA[")) {
            const size_t end = m_s.find("]]>", m_pos);
            if (end == std::string::npos)
                return Fail("unterminated CDATA section");
            // The 9 is the length of the opening marker. The content is copied as it stands, so
            // neither entities nor "\n" are translated inside a CDATA section.
            out.append(m_s, m_pos + 9, end - m_pos - 9);
            m_pos = end + 3;
            continue;
        }
        if (LookingAt("<!--")) {
            if (!SkipPast("-->", "comment"))
                return false;
            continue;
        }
        const char c = m_s[m_pos];
        if (c == '<')
            return true;
        if (c == '&') {
            if (!DecodeEntity(out))
                return false;
            continue;
        }
        if (c == '\\' && m_pos + 1 < m_s.size() && (m_s[m_pos + 1] == 'n' || m_s[m_pos + 1] == 't')) {
            out += m_s[m_pos + 1] == 'n' ? '\n' : '\t';
            m_pos += 2;
            continue;
        }
        // XML reads CR LF as LF.
        if (c == '\r' && m_pos + 1 < m_s.size() && m_s[m_pos + 1] == '\n') {
            // Drops only the CR; the LF is appended on the next pass.
            ++m_pos;
            continue;
        }
        out += c;
        ++m_pos;
    }
    return true;
}

bool ParseId(const std::string& text, uint32_t& id) {
    // Ten digits are enough for the largest id, 4294967295, and cannot overflow the 64-bit sum. A
    // ten-digit number above that, such as 4294967296, fails the range test below.
    if (text.empty() || text.size() > 10)
        return false;
    uint64_t n = 0;
    for (char c : text) {
        if (!IsDigit(c))
            return false;
        n = n * 10 + static_cast<uint64_t>(c - '0');
    }
    if (n > UINT32_MAX)
        return false;
    id = static_cast<uint32_t>(n);
    return true;
}

bool XmlReader::Parse(std::map<uint32_t, std::string>& out) {
    // Steps over a UTF-8 byte order mark, which would otherwise be taken for text before the root
    // element.
    if (LookingAt("\xEF\xBB\xBF"))
        m_pos = 3;
    // The whole text is checked up front so the later steps can copy bytes without looking at
    // their encoding. Moving m_pos to the bad byte gives the error its line number.
    if (const size_t bad = InvalidUtf8At(m_s); bad != std::string::npos) {
        m_pos = bad;
        return Fail("text that is not UTF-8");
    }
    if (m_s.find('\0') != std::string::npos) {
        m_pos = m_s.find('\0');
        return Fail("NUL byte");
    }
    if (!SkipMisc())
        return false;
    Tag root;
    if (!ReadStartTag(root))
        return false;
    if (root.name != "strings")
        return Fail("<strings> expected, found <" + root.name + ">");
    if (!root.empty) {
        for (;;) {
            if (!SkipMisc())
                return false;
            if (AtEnd())
                return Fail("unterminated <strings>");
            if (LookingAt("</"))
                break;
            if (m_s[m_pos] != '<')
                return Fail("text outside <string>");
            Tag tag;
            if (!ReadStartTag(tag))
                return false;
            if (tag.name != "string")
                return Fail("<string> expected, found <" + tag.name + ">");
            // Points into tag.attributes, so it stays valid for the error messages as long as tag
            // does.
            const std::string* idText = nullptr;
            for (const auto& [name, value] : tag.attributes)
                if (name == "id")
                    idText = &value;
            uint32_t id = 0;
            if (!idText)
                return Fail("<string> without an id");
            if (!ParseId(*idText, id))
                return Fail("bad string id \"" + *idText + "\"");
            std::string text;
            if (!tag.empty) {
                if (!ReadText(text))
                    return false;
                // ReadText stops at the end of the text or at a "<" it does not handle itself, so
                // these checks tell a missing end tag from a nested element.
                if (AtEnd())
                    return Fail("unterminated <string id=\"" + *idText + "\">");
                if (!LookingAt("</"))
                    return Fail("element inside <string id=\"" + *idText + "\">");
                if (!ReadEndTag("string"))
                    return false;
            }
            // A repeated id overwrites the earlier text. A self-closing <string> stores an empty
            // one, which still counts as present.
            out[id] = std::move(text);
        }
        if (!ReadEndTag("strings"))
            return false;
    }
    if (!SkipMisc())
        return false;
    if (!AtEnd())
        return Fail("content after </strings>");
    return true;
}

// ---- printf conversions ----

bool IsFlag(char c) {
    return c == '-' || c == '+' || c == ' ' || c == '#' || c == '0' || c == '\'';
}

}  // namespace

// Reduces a format to what decides which arguments are read and as what type, dropping flags and
// fixed widths and precisions. "%-10s of %5.2f%%" gives "%s%f", so a translation may change the
// padding but not the order or type of its arguments.
std::string FormatConversions(const std::string& format) {
    std::string out;
    size_t i = 0;
    const size_t n = format.size();
    while (i < n) {
        if (format[i] != '%') {
            ++i;
            continue;
        }
        ++i;
        if (i < n && format[i] == '%') {
            ++i;
            continue;
        }
        std::string conv = "%";
        // An argument position changes which argument is read: it counts.
        size_t j = i;
        // The digits are only looked at through j. In "%2$s" the "$" makes them a position and
        // they are kept; in "%10d" there is none, so i stays put and they are skipped below as a
        // width.
        while (j < n && IsDigit(format[j]))
            ++j;
        if (j > i && j < n && format[j] == '$') {
            conv.append(format, i, j + 1 - i);
            i = j + 1;
        }
        while (i < n && IsFlag(format[i]))
            ++i;
        // A "*" width or precision reads an argument of its own: it counts.
        if (i < n && format[i] == '*') {
            conv += '*';
            ++i;
        }
        while (i < n && IsDigit(format[i]))
            ++i;
        if (i < n && format[i] == '.') {
            ++i;
            if (i < n && format[i] == '*') {
                conv += ".*";
                ++i;
            }
            while (i < n && IsDigit(format[i]))
                ++i;
        }
        // The first match wins, so longer modifiers must come before their own beginnings: with
        // "h" ahead of "hh", "%hhd" would be split wrongly.
        static const char* const lengths[] = {"hh", "ll", "I64", "I32", "h", "l", "L", "q", "j", "z", "t", "I"};
        for (const char* len : lengths) {
            const size_t k = std::char_traits<char>::length(len);
            if (format.compare(i, k, len) == 0) {
                conv += len;
                i += k;
                break;
            }
        }
        // A "%" at the very end has no conversion letter and is kept as a bare "%", so it still
        // counts as a difference.
        if (i < n)
            conv += format[i++];
        out += conv;
    }
    return out;
}

std::string LoadResString(uint32_t id) {
    Table& t = TheTable();
    std::shared_lock lock(t.mutex);
    auto it = t.entries.find(id);
    // An unknown id and an entry with empty text both give an empty string; HasResString tells
    // them apart.
    return it == t.entries.end() ? std::string() : it->second;
}

bool HasResString(uint32_t id) {
    Table& t = TheTable();
    std::shared_lock lock(t.mutex);
    return t.entries.count(id) != 0;
}

// An id that is not in the table gives the fallback without being recorded; only a text whose
// conversions differ is a mismatch.
std::string LoadFormatString(uint32_t id, const std::string& expected, const std::string& fallback) {
    Table& t = TheTable();
    std::string text;
    {
        std::shared_lock lock(t.mutex);
        auto it = t.entries.find(id);
        if (it == t.entries.end())
            return fallback;
        // Copied so that the formats can be compared after the lock is released.
        text = it->second;
    }
    const std::string want = FormatConversions(expected);
    if (FormatConversions(text) == want)
        return text;
    // The shared lock cannot be upgraded, so it was released above and an exclusive one is taken
    // here. Only the first mismatch for an id is kept, so repeated lookups do not grow the list.
    std::unique_lock lock(t.mutex);
    bool known = false;
    for (const FormatMismatch& m : t.mismatches)
        known = known || m.id == id;
    if (!known)
        t.mismatches.push_back({id, text, want});
    return fallback;
}

std::vector<FormatMismatch> FormatMismatches() {
    Table& t = TheTable();
    std::shared_lock lock(t.mutex);
    // Returns a copy made under the lock, which later changes to the table do not affect.
    return t.mismatches;
}

void ClearStringTable() {
    Table& t = TheTable();
    std::unique_lock lock(t.mutex);
    t.entries.clear();
    t.mismatches.clear();
}

void SetResString(uint32_t id, const std::string& text) {
    Table& t = TheTable();
    std::unique_lock lock(t.mutex);
    t.entries[id] = text;
}

bool LoadStringTableXml(const std::string& xml, std::string* error) {
    std::map<uint32_t, std::string> parsed;
    XmlReader reader(xml);
    // Parsing happens without the lock and into a separate map, so a faulty document leaves the
    // table as it was and lookups are not held up meanwhile.
    if (!reader.Parse(parsed)) {
        if (error)
            *error = reader.Error();
        return false;
    }
    Table& t = TheTable();
    std::unique_lock lock(t.mutex);
    // Merges rather than replaces: ids missing from this document keep their text, and recorded
    // mismatches stay until ClearStringTable.
    for (auto& [id, text] : parsed)
        t.entries[id] = std::move(text);
    if (error)
        error->clear();
    return true;
}

const std::map<uint32_t, std::string>& StringTableEntries() {
    return TheTable().entries;
}

}  // namespace platform
