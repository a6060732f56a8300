/*
 * The mask rules work on a State of text and selection, without any window. The text is always
 * filled from the left, so a shorter text is an unfinished address. Every editing call first
 * clamps the selection to the text, then writes position by position. Clearing at the end of the
 * text shortens it, while clearing in the middle writes '0' into the digits so that what follows
 * keeps its place.
 */
#include "controls/MacAddressMask.h"

#include <algorithm>

namespace {

constexpr wchar_t kBackspace = 8;

wchar_t Upper(wchar_t c) { return c >= L'a' && c <= L'z' ? static_cast<wchar_t>(c - L'a' + L'A') : c; }

bool IsDigitPosition(size_t i) { return i < MacAddressMask::kLength && MacAddressMask::kMask[i] == L'#'; }

// Overwrites at pos, or appends when pos is the end of the text.
void WriteAt(std::wstring& text, size_t pos, wchar_t c) {
    if (pos < text.size())
        text[pos] = c;
    else
        text.push_back(c);
}

void Clamp(MacAddressMask::State& s) {
    // The end is clamped first because the start is then limited by it.
    s.end = std::min(s.end, s.text.size());
    s.start = std::min(s.start, s.end);
}

// Puts the pasted characters from pos on, one position per character: a
// digit position takes it (upper-cased; '0' when it is no hexadecimal
// digit), a literal position keeps its literal and skips the character.
size_t FillFrom(std::wstring& text, size_t pos, size_t count, const std::wstring& pasted) {
    size_t written = 0;
    // Filling stops at the allowed count, the end of the pasted text or the end of the mask.
    // Pasting "1a-2g" into an empty text gives "1A:20": the '-' falls on the colon and 'g' becomes
    // '0'.
    for (; written < count && written < pasted.size() && pos + written < MacAddressMask::kLength; ++written) {
        const size_t i = pos + written;
        wchar_t c = MacAddressMask::kMask[i];
        if (IsDigitPosition(i)) {
            const wchar_t p = Upper(pasted[written]);
            c = MacAddressMask::IsAllowedChar(p) ? p : L'0';
        }
        WriteAt(text, i, c);
    }
    return written;
}

}  // namespace

// Lower case is refused, so callers convert with Upper first.
bool MacAddressMask::IsAllowedChar(wchar_t ch) { return (ch >= L'0' && ch <= L'9') || (ch >= L'A' && ch <= L'F'); }

bool MacAddressMask::IsValidText(const std::wstring& text) {
    if (text.size() > kLength)
        return false;
    for (size_t i = 0; i < text.size(); ++i) {
        if (IsDigitPosition(i) ? !IsAllowedChar(text[i]) : text[i] != kMask[i])
            return false;
    }
    return true;
}

void MacAddressMask::OnChar(State& s, wchar_t key) {
    Clamp(s);
    const wchar_t ch = Upper(key);
    if (ch == kBackspace) {
        // With only a caret, Backspace acts on the position before it; at 0 there is nothing to
        // take.
        if (s.start == s.end && s.start > 0)
            --s.start;
        if (s.end == s.text.size()) {
            s.text.erase(s.start, s.end - s.start);
        } else {
            // In "12:34" with the caret at 2, this gives "10:34" and the caret moves to 1.
            for (size_t i = s.start; i < s.end; ++i)
                if (IsDigitPosition(i))
                    s.text[i] = L'0';
        }
        s.end = s.start;
        return;
    }
    size_t pos = s.start;
    if (IsAllowedChar(ch)) {
        if (pos < kLength) {
            // A digit typed at a literal's position writes the literal first: typing 3 after "12"
            // gives "12:3" with the caret at 4.
            if (!IsDigitPosition(pos)) {
                WriteAt(s.text, pos, kMask[pos]);
                ++pos;
            }
            if (IsDigitPosition(pos))
                WriteAt(s.text, pos++, ch);
        }
    } else if (pos < kLength && !IsDigitPosition(pos) && ch == kMask[pos]) {
        WriteAt(s.text, pos++, ch);
    }
    // A refused key leaves the text alone but still collapses a selection to its start.
    s.start = s.end = pos;
}

void MacAddressMask::PasteText(State& s, const std::wstring& pasted) {
    Clamp(s);
    if (s.start != s.end) {
        // A paste shorter than the selection leaves the remaining positions as they were, and the
        // selection stays.
        FillFrom(s.text, s.start, s.end - s.start, pasted);
        return;
    }
    const size_t room = kLength > s.text.size() ? kLength - s.text.size() : 0;
    const size_t written = FillFrom(s.text, s.start, room, pasted);
    if (written > 1)
        s.end = s.start + written - 1;
}

void MacAddressMask::ClearSelection(State& s) {
    Clamp(s);
    if (s.start == s.end)
        return;
    if (s.end == s.text.size()) {
        s.text.erase(s.start, s.end - s.start);
        s.end = s.start;
        return;
    }
    // Unlike Backspace, this keeps the selection over the zeroed digits.
    for (size_t i = s.start; i < s.end; ++i)
        if (IsDigitPosition(i))
            s.text[i] = L'0';
}
