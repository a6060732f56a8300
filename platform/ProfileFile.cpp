/*
 * Keeps an INI file in memory as ordered sections of ordered entries and writes it back whole.
 * Load parses into m_sections, the getters and setters work on that copy, and Save replaces the
 * file through a temporary one. The Write and Delete methods change the copy and save at once,
 * whereas SetString and SetInt wait for a Save. Comments and damaged lines are not held in memory,
 * so a save drops them. The free functions at the end serve one process-wide profile, loaded on
 * first use. No locks are taken, so callers must keep threads apart.
 */
#include "platform/ProfileFile.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/Paths.h"
#include "platform/PathsInternal.h"

namespace platform {

namespace {

constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";

char FoldCase(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Folds ASCII letters only, so the result does not depend on the locale and the bytes of UTF-8
// names compare as they are.
bool SameName(const std::string& a, const std::string& b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (FoldCase(a[i]) != FoldCase(b[i]))
            return false;
    return true;
}

// Counting \r as blank lets Trim take the line end off a file with CRLF breaks.
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

std::string Trim(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && IsBlank(s[b]))
        ++b;
    while (e > b && IsBlank(s[e - 1]))
        --e;
    return s.substr(b, e - b);
}

// A matching pair of quotes around a value is dropped on read, as the
// profile functions do; it lets a value keep leading or trailing blanks.
std::string Unquote(const std::string& v) {
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        return v.substr(1, v.size() - 2);
    return v;
}

// Tells whether Load would alter the value by trimming blanks or dropping a pair of quotes. An
// outer pair guards it: 'a' is saved as "'a'" and loses just the outer quotes on reading.
bool NeedsQuotes(const std::string& v) {
    if (v.empty())
        return false;
    if (IsBlank(v.front()) || IsBlank(v.back()))
        return true;
    return v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front();
}

// Line breaks and NULs would split a stored value or key into lines of
// their own, letting outside text plant settings.
std::string OneLine(const std::string& s) {
    std::string out = s;
    for (char& c : out)
        if (c == '\n' || c == '\r' || c == '\0')
            c = ' ';
    return out;
}

std::string ErrnoText(const std::string& what, const std::string& path, int err) {
    return what + " " + path + ": " + std::strerror(err);
}

std::string ParentFolder(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

bool WriteAll(int fd, const std::string& data) {
    const char* p = data.data();
    size_t left = data.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

ProfileFile::ProfileFile(std::string path) : m_path(std::move(path)) {}

bool ProfileFile::Load(const std::string& path) {
    m_path = path;
    return Load();
}

bool ProfileFile::Load() {
    // The old content goes even if the load then fails: an unreadable file leaves no sections, a
    // damaged one leaves the lines that parsed.
    m_sections.clear();
    m_error.clear();
    if (m_path.empty()) {
        m_error = "no settings file named";
        return false;
    }
    const int fd = ::open(m_path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // A missing file counts as an empty profile, not as an error, so a first start succeeds
        // and a later Save creates the file.
        if (errno == ENOENT)
            return true;
        m_error = ErrnoText("cannot open", m_path, errno);
        return false;
    }
    std::string data;
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            m_error = ErrnoText("cannot read", m_path, errno);
            ::close(fd);
            return false;
        }
        if (n == 0)
            break;
        data.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);

    if (data.compare(0, 3, kByteOrderMark) == 0)
        data.erase(0, 3);

    int badLines = 0;
    int firstBad = 0;
    // current points into m_sections, so each insertion below sets it anew instead of relying on
    // the old address.
    Section* current = nullptr;
    size_t pos = 0;
    int lineNo = 0;
    while (pos < data.size()) {
        size_t eol = data.find('\n', pos);
        if (eol == std::string::npos)
            eol = data.size();
        const std::string raw = data.substr(pos, eol - pos);
        pos = eol + 1;
        ++lineNo;
        const auto bad = [&] {
            if (badLines++ == 0)
                firstBad = lineNo;
        };
        if (raw.find('\0') != std::string::npos) {
            bad();
            continue;
        }
        const std::string line = Trim(raw);
        if (line.empty() || line[0] == ';')
            continue;
        if (line[0] == '[') {
            const size_t close = line.find(']');
            if (close == std::string::npos) {
                bad();
                // With no current section, the keys after a broken header go to the unnamed
                // section instead of joining the one above it.
                current = nullptr;
                continue;
            }
            const std::string name = Trim(line.substr(1, close - 1));
            // A header that appears again reopens the first section of that name, so section names
            // stay unique.
            current = FindSection(name);
            if (!current) {
                m_sections.push_back({name, {}});
                current = &m_sections.back();
            }
            continue;
        }
        // Only the first '=' splits the line: url=a=b gives the key url and the value a=b.
        const size_t eq = line.find('=');
        if (eq == std::string::npos) {
            bad();
            continue;
        }
        if (!current) {
            // Keys above the first section belong to none; kept so that a save
            // does not lose them.
            current = FindSection("");
            if (!current) {
                m_sections.insert(m_sections.begin(), Section{"", {}});
                current = &m_sections.front();
            }
        }
        const std::string key = Trim(line.substr(0, eq));
        // A repeated key keeps its first value: Size=1 followed by size=2 reads as 1, and the
        // second line is gone after a save.
        bool seen = false;
        for (const Entry& e : current->entries)
            seen = seen || SameName(e.key, key);
        if (!seen)
            current->entries.push_back({key, Unquote(Trim(line.substr(eq + 1)))});
    }
    if (badLines > 0) {
        m_error = m_path + ": " + std::to_string(badLines) + " damaged line" +
                  (badLines == 1 ? "" : "s") + ", first at line " + std::to_string(firstBad);
        return false;
    }
    return true;
}

// Writes a new file beside the old one, flushes it and renames it over the target, so that a crash
// leaves the old text or the new one rather than a mixture. If a step up to the rename fails, the
// temporary file is removed and the old file still stands.
bool ProfileFile::Save() const {
    m_error.clear();
    if (m_path.empty()) {
        m_error = "no settings file named";
        return false;
    }
    std::string text;
    // An unnamed section that is not the first is written as "[]"; without that header its keys
    // would join the section before it on reload.
    for (const Section& s : m_sections) {
        // Keys above the first header belong to the unnamed section; one
        // without keys needs its header to be there after a reload.
        if (!s.name.empty() || &s != &m_sections.front() || s.entries.empty()) {
            if (!text.empty())
                text += '\n';
            text += '[' + s.name + "]\n";
        }
        for (const Entry& e : s.entries) {
            text += e.key;
            text += '=';
            text += NeedsQuotes(e.value) ? '"' + e.value + '"' : e.value;
            text += '\n';
        }
    }

    // Load drops one byte-order mark: a first key that begins with one keeps
    // it only behind a mark of the file's own.
    if (text.compare(0, 3, kByteOrderMark) == 0)
        text.insert(0, kByteOrderMark);

    const std::string folder = ParentFolder(m_path);
    MakePrivateFolders(folder);
    // rename works only within one file system, so the temporary file sits in the target's folder.
    // mkostemp replaces the six X in this string, which later steps use as the name.
    std::string tmp = m_path + ".tmp-XXXXXX";
    // mkstemp creates the file owner-only, which the settings file stays.
    const int fd = ::mkostemp(tmp.data(), O_CLOEXEC);
    if (fd < 0) {
        m_error = ErrnoText("cannot create a file beside", m_path, errno);
        return false;
    }
    const auto fail = [&](const char* what) {
        // close and unlink may change errno, so the value of the failing step is taken first.
        const int err = errno;
        ::close(fd);
        ::unlink(tmp.c_str());
        m_error = ErrnoText(what, tmp, err);
        return false;
    };
    if (::fchmod(fd, 0600) != 0)
        return fail("cannot set the mode of");
    if (!WriteAll(fd, text))
        return fail("cannot write");
    if (::fsync(fd) != 0)
        return fail("cannot flush");
    // close can still report a write error. fail is not used here because it would close the
    // descriptor a second time.
    if (::close(fd) != 0) {
        const int err = errno;
        ::unlink(tmp.c_str());
        m_error = ErrnoText("cannot write", tmp, err);
        return false;
    }
    if (::rename(tmp.c_str(), m_path.c_str()) != 0) {
        const int err = errno;
        ::unlink(tmp.c_str());
        m_error = ErrnoText("cannot replace", m_path, err);
        return false;
    }
    // The rename itself survives a crash only once the folder is flushed.
    const int dfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // Trouble with flushing the folder is not reported, as the new file is already in place.
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

ProfileFile::Section* ProfileFile::FindSection(const std::string& name) {
    for (Section& s : m_sections)
        if (SameName(s.name, name))
            return &s;
    return nullptr;
}

const ProfileFile::Section* ProfileFile::FindSection(const std::string& name) const {
    for (const Section& s : m_sections)
        if (SameName(s.name, name))
            return &s;
    return nullptr;
}

bool ProfileFile::HasKey(const std::string& section, const std::string& key) const {
    const Section* s = FindSection(section);
    if (!s)
        return false;
    for (const Entry& e : s->entries)
        if (SameName(e.key, key))
            return true;
    return false;
}

std::string ProfileFile::GetString(const std::string& section, const std::string& key,
                                   const std::string& def) const {
    if (const Section* s = FindSection(section))
        for (const Entry& e : s->entries)
            if (SameName(e.key, key))
                return e.value;
    return def;
}

// Reads the leading number and ignores the rest: "12px" gives 12 and "abc" gives 0. def comes back
// only when the key is missing or its value is blank.
int32_t ProfileFile::GetInt(const std::string& section, const std::string& key, int32_t def) const {
    if (!HasKey(section, key))
        return def;
    const std::string v = GetString(section, key);
    size_t i = 0;
    while (i < v.size() && IsBlank(v[i]))
        ++i;
    if (i == v.size())
        return def;
    bool negative = false;
    if (v[i] == '+' || v[i] == '-') {
        negative = v[i] == '-';
        ++i;
    }
    int64_t n = 0;
    for (; i < v.size() && v[i] >= '0' && v[i] <= '9'; ++i) {
        n = n * 10 + (v[i] - '0');
        // Holding n at 2147483648 keeps a long run of digits from overflowing int64_t. The limit
        // is one above INT32_MAX so that -2147483648 can be reached; without a minus sign the
        // result is cut to 2147483647 below.
        if (n > int64_t{INT32_MAX} + 1)
            n = int64_t{INT32_MAX} + 1;
    }
    if (negative)
        n = -n;
    if (n > INT32_MAX)
        n = INT32_MAX;
    return static_cast<int32_t>(n);
}

void ProfileFile::SetString(const std::string& section, const std::string& key,
                            const std::string& value) {
    // The lookup uses the cleaned names, so a key given with a line break finds the entry an
    // earlier call stored with a blank instead.
    const std::string name = OneLine(section);
    const std::string k = OneLine(key);
    Section* s = FindSection(name);
    if (!s) {
        m_sections.push_back({name, {}});
        s = &m_sections.back();
    }
    for (Entry& e : s->entries) {
        if (SameName(e.key, k)) {
            e.value = OneLine(value);
            return;
        }
    }
    s->entries.push_back({k, OneLine(value)});
}

void ProfileFile::SetInt(const std::string& section, const std::string& key, int32_t value) {
    SetString(section, key, std::to_string(value));
}

bool ProfileFile::WriteString(const std::string& section, const std::string& key,
                              const std::string& value) {
    SetString(section, key, value);
    return Save();
}

bool ProfileFile::WriteInt(const std::string& section, const std::string& key, int32_t value) {
    SetInt(section, key, value);
    return Save();
}

// A key that is not there counts as deleted, and the file is then not written. One erase is enough
// because Load and SetString keep keys unique within a section. If the save fails, the entry is
// still gone from memory.
bool ProfileFile::DeleteKey(const std::string& section, const std::string& key) {
    Section* s = FindSection(section);
    if (!s)
        return true;
    for (auto it = s->entries.begin(); it != s->entries.end(); ++it) {
        if (SameName(it->key, key)) {
            s->entries.erase(it);
            return Save();
        }
    }
    return true;
}

// Works like DeleteKey, but takes the section's entries with it.
bool ProfileFile::DeleteSection(const std::string& section) {
    for (auto it = m_sections.begin(); it != m_sections.end(); ++it) {
        if (SameName(it->name, section)) {
            m_sections.erase(it);
            return Save();
        }
    }
    return true;
}

std::vector<std::string> ProfileFile::Sections() const {
    std::vector<std::string> out;
    for (const Section& s : m_sections)
        out.push_back(s.name);
    return out;
}

std::vector<std::string> ProfileFile::Keys(const std::string& section) const {
    std::vector<std::string> out;
    if (const Section* s = FindSection(section))
        for (const Entry& e : s->entries)
            out.push_back(e.key);
    return out;
}

namespace {

// loaded says that a load was tried, not that it worked; the outcome is in loadError. name is what
// the caller set, path what it resolves to.
struct GlobalProfile {
    std::string name = "corvane2.ini";
    std::string path;
    std::string loadError;
    bool loaded = false;
    ProfileFile file;
};

GlobalProfile& Global() {
    static GlobalProfile g;
    return g;
}

}  // namespace

void SetProfilePath(const std::string& path) {
    GlobalProfile& g = Global();
    g.name = path.empty() ? "corvane2.ini" : path;
    // The file is not read here but at the next call of Profile, which discards changes that were
    // set and not saved.
    g.loaded = false;
}

// The path is worked out on each call, as the config folder depends on the environment. The
// returned reference is to shared state and shows the newest result.
const std::string& ProfilePath() {
    GlobalProfile& g = Global();
    // A bare name lives in the user's config folder; a path stands as given.
    if (g.name.find('/') != std::string::npos)
        g.path = g.name;
    else
        g.path = JoinPath(detail::UserConfigFolderPath(), g.name);
    return g.path;
}

ProfileFile& Profile() {
    GlobalProfile& g = Global();
    const std::string& path = ProfilePath();
    // Comparing paths catches a config folder that has moved since the last load. loaded is set
    // before the outcome is known, so a damaged file is not read again on each access.
    if (!g.loaded || g.file.Path() != path) {
        g.loaded = true;
        g.loadError.clear();
        if (!g.file.Load(path))
            g.loadError = g.file.LastError();
    }
    return g.file;
}

const std::string& ProfileLoadError() {
    // Makes sure a load has been tried for the current path before its error is returned.
    Profile();
    return Global().loadError;
}

int32_t GetProfileInt(const std::string& section, const std::string& key, int32_t def) {
    return Profile().GetInt(section, key, def);
}

std::string GetProfileString(const std::string& section, const std::string& key,
                             const std::string& def) {
    return Profile().GetString(section, key, def);
}

bool WriteProfileInt(const std::string& section, const std::string& key, int32_t value) {
    // Each call writes the whole file again, even when the value is unchanged.
    return Profile().WriteInt(section, key, value);
}

bool WriteProfileString(const std::string& section, const std::string& key,
                        const std::string& value) {
    return Profile().WriteString(section, key, value);
}

}  // namespace platform
