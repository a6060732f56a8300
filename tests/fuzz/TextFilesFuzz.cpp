// Text files a user hands the program, 8-bit or UTF-16 with either
// byte-order mark: read line by line as text and as UTF-16 pieces of any
// room. Every read ends, and both ways give the same text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "common/StdioFile.h"
#include "common/TextEncoding.h"
#include "common/UTF16File.h"
#include "tests/fuzz/FuzzBytes.h"
#include "tests/fuzz/ScratchFiles.h"

namespace {

// Writes the fuzzer's bytes to a scratch file and reads it back through the 8-bit reader and the
// UTF-16 reader, each by lines and then by pieces of a chosen room. The lines are glued together,
// or the pieces split at line ends, so that the two results can be compared. A file that the
// UTF-16 reader does not take as Unicode must give the same lines as the 8-bit reader. Both
// helpers read from the current position, so the file is rewound between them.
bool IsLineEnd(char16_t u) { return u == 13 || u == 10; }

// Collects lines until the reader reports the end. The limit turns a reader that keeps succeeding
// without moving on into a failure instead of a hang.
std::vector<std::string> Lines(CStdioFile& file, size_t limit) {
    std::vector<std::string> lines;
    std::string line;
    while (file.ReadString(line)) {
        lines.push_back(line);
        fuzz::Check(lines.size() <= limit, "line reading never ends");
    }
    return lines;
}

// The pieces of at most room - 1 units, joined.
std::u16string Pieces(CStdioFile& file, unsigned room, size_t limit) {
    std::u16string text;
    // One unit more than the reader is told about: the last one keeps its '#' unless a piece is
    // written past its room.
    std::vector<char16_t> buffer(room + 1, u'#');
    size_t calls = 0;
    while (char16_t* got = file.ReadString(buffer.data(), room)) {
        fuzz::Check(got == buffer.data(), "a piece lands elsewhere");
        text += got;
        fuzz::Check(buffer[room] == u'#', "a piece runs past its room");
        fuzz::Check(++calls <= limit, "piece reading never ends");
    }
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::FuzzBytes in(data, size);
    const unsigned room = in.Range(0, 9) == 0 ? in.Range(0, 3) : in.Range(2, 300);
    const bool binary = in.Bool();
    const std::string_view bytes = in.Rest();
    const std::string path = fuzz::WriteScratchFile("text.txt", bytes);
    // A piece ends at its first zero unit: text holding one cannot be compared.
    const bool nulByte = bytes.find('\0') != std::string_view::npos;
    // Starts after the two bytes of the mark and looks at whole units only. The bytes 41 00 00 42
    // hold two zeros side by side but no zero unit.
    bool nulUnit = false;
    for (size_t i = 2; i + 1 < bytes.size(); i += 2) nulUnit = nulUnit || (bytes[i] == 0 && bytes[i + 1] == 0);
    const size_t limit = 2 * size + 8;
    const unsigned flags = CStdioFile::modeRead | (binary ? CStdioFile::typeBinary : CStdioFile::typeText);

    CStdioFile plain;
    if (!plain.Open(path, flags)) return 0;
    const std::vector<std::string> lines = Lines(plain, limit);
    plain.SeekToBegin();
    const std::u16string pieces = Pieces(plain, room, limit);
    if (room >= 2 && !nulByte) {
        std::u16string joined;
        for (const std::string& line : lines) joined += text::Utf8ToUtf16(line) + u"\n";
        // Each line was given an end, but the file's last line may have none. For "a\nb" the
        // pieces end in b, so the added end is taken off again.
        if (!joined.empty() && (pieces.empty() || pieces.back() != u'\n')) joined.pop_back();
        fuzz::Check(pieces == joined, "8-bit pieces differ from the lines");
    }

    CUTF16File wide;
    if (!wide.Open(path, flags)) return 0;
    const std::vector<std::string> wideLines = Lines(wide, limit);
    if (!wide.IsUnicode()) {
        fuzz::Check(wideLines == lines, "an 8-bit file reads otherwise as a UTF-16 file");
        return 0;
    }
    wide.SeekToBegin();
    // Steps over the byte-order mark, so that the pieces hold text alone.
    wide.Seek(2, CStdioFile::begin);
    const std::u16string widePieces = Pieces(wide, room, limit);
    if (room >= 2 && !nulUnit) {
        std::vector<std::string> split;
        std::u16string current;
        for (char16_t u : widePieces) {
            // CR and LF each end a line here, so a CR LF that arrives as two units gives the line
            // and then an empty one.
            if (IsLineEnd(u)) {
                split.push_back(text::Utf16ToUtf8(current));
                current.clear();
            } else {
                current += u;
            }
        }
        // Text after the last line end is a line too: "a\nb" gives a and b, "a\n" gives a alone,
        // and an empty file gives no line.
        if (!current.empty() || widePieces.empty() || !IsLineEnd(widePieces.back()))
            if (!widePieces.empty()) split.push_back(text::Utf16ToUtf8(current));
        fuzz::Check(split == wideLines, "UTF-16 pieces differ from the lines");
    }
    return 0;
}
