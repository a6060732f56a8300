#pragma once
// Conversions between the program's UTF-8 texts, UTF-16 code units (files
// written as UTF-16) and 8-bit text files. 8-bit files use the locale's
// character set, which is UTF-8 on the systems we build for; bytes that are
// not valid UTF-8 are read as Windows-1252, the usual source of such files.
#include <string>
#include <string_view>

namespace text {

// Decodes one character at pos and moves pos past it. A byte that does not
// start a valid UTF-8 sequence is one Windows-1252 character.
char32_t DecodeChar8(std::string_view bytes, size_t& pos);
void AppendUtf8(std::string& out, char32_t c);
void AppendUtf16(std::u16string& out, char32_t c);

// One Windows-1252 byte as a character (the five unassigned bytes keep
// their C1 code point), for text that a device sends in that code page.
char32_t FromCp1252(unsigned char byte);

std::u16string Utf8ToUtf16(std::string_view utf8);
// A lone surrogate becomes U+FFFD.
std::string Utf16ToUtf8(std::u16string_view units);

// Bytes of an 8-bit text file to UTF-8, and back.
std::string DecodeText8(std::string_view bytes);
std::string EncodeText8(std::string_view utf8);

}  // namespace text
