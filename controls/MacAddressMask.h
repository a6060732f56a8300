#pragma once
// The masked text of a MAC address edit, "##:##:##:##:##:##" ('#' one
// hexadecimal digit, shown upper case): typing overwrites, a paste is fitted
// to the mask, and clearing keeps the literals.
#include <string>

class MacAddressMask {
public:
    static constexpr wchar_t kMask[] = L"##:##:##:##:##:##";
    static constexpr size_t kLength = sizeof(kMask) / sizeof(kMask[0]) - 1;

    struct State {
        std::wstring text;
        size_t start = 0;  // the selection [start, end), or the caret when equal
        size_t end = 0;
    };

    // One of 0-9 and A-F.
    static bool IsAllowedChar(wchar_t ch);
    // A text the mask could have produced: no longer than the mask, a digit
    // at every '#' and the literal elsewhere.
    static bool IsValidText(const std::wstring& text);

    // A typed character (Backspace is 8).
    static void OnChar(State& s, wchar_t key);
    static void PasteText(State& s, const std::wstring& pasted);
    static void ClearSelection(State& s);
};
