/*
 * Checks the editing rules of a MAC address mask: six pairs of upper-case hexadecimal digits
 * joined by colons, 17 characters when full. Each test builds a State of text and selection,
 * passes it to one static function that changes it in place, and compares the result. An empty
 * selection, where start equals end, is the caret. No window is involved, so keys and pasted text
 * are plain arguments.
 */
#include "controls/MacAddressMask.h"

#include <gtest/gtest.h>

namespace {

using State = MacAddressMask::State;

// Feeds the keys one at a time, each starting from the text and caret the last one left. The state
// is taken by value, so a caller's copy stays as it was.
State TypeAll(const std::wstring& keys, State s = {}) {
    for (wchar_t k : keys)
        MacAddressMask::OnChar(s, k);
    return s;
}

TEST(MacAddressMaskTest, TypingFillsTheMaskUpperCase) {
    const State s = TypeAll(L"0a1b2c3d4e5f");
    EXPECT_EQ(s.text, L"0A:1B:2C:3D:4E:5F");
    // Twelve digits and the five colons put in between them leave the caret at 17.
    EXPECT_EQ(s.start, 17u);
    EXPECT_EQ(s.end, 17u);
    // Past the mask nothing more goes in.
    EXPECT_EQ(TypeAll(L"7", s).text, L"0A:1B:2C:3D:4E:5F");
}

TEST(MacAddressMaskTest, TypingTable) {
    const struct {
        const wchar_t* text;
        size_t caret;
        wchar_t key;
        const wchar_t* after;
        size_t caretAfter;
    } cases[] = {
        {L"", 0, L'G', L"", 0},                 // not a hexadecimal digit
        {L"", 0, L':', L"", 0},                 // no literal at a digit position
        {L"0A", 2, L':', L"0A:", 3},            // the literal itself
        {L"0A", 2, L'1', L"0A:1", 4},           // the literal comes first
        {L"0A:1B", 1, L'f', L"0F:1B", 2},       // typing overwrites
        {L"0A:1B", 2, L'c', L"0A:CB", 4},       // over the literal into the digit
        {L"0A:1B", 0, L'-', L"0A:1B", 0},
    };
    for (const auto& c : cases) {
        State s{c.text, c.caret, c.caret};
        MacAddressMask::OnChar(s, c.key);
        // The cast makes the key print as a character; a narrow stream has no character output for
        // wchar_t.
        EXPECT_EQ(s.text, c.after) << c.text << " + " << static_cast<char>(c.key);
        EXPECT_EQ(s.start, c.caretAfter) << c.text << " + " << static_cast<char>(c.key);
        EXPECT_EQ(s.end, s.start);
    }
}

TEST(MacAddressMaskTest, BackspaceTable) {
    // In the selection case [1,7), positions 1, 3, 4 and 6 become '0' and the colons at 2 and 5
    // stay. Text is shortened only when the deleted range touches its end, since otherwise later
    // digits would shift against the mask.
    const struct {
        const wchar_t* text;
        size_t start, end;
        const wchar_t* after;
        size_t caret;
    } cases[] = {
        {L"0A:1B:2C", 8, 8, L"0A:1B:2", 7},         // at the end: deleted
        {L"0A:1B:2C", 5, 5, L"0A:10:2C", 4},        // in the middle: the digit becomes '0'
        {L"0A:1B:2C", 3, 3, L"0A:1B:2C", 2},        // a literal stays
        {L"0A:1B:2C", 1, 7, L"00:00:0C", 1},        // a selection: its digits, not its literals
        {L"0A:1B:2C", 4, 8, L"0A:1", 4},            // a selection reaching the end: deleted
        {L"0A", 0, 0, L"0A", 0},
    };
    for (const auto& c : cases) {
        State s{c.text, c.start, c.end};
        MacAddressMask::OnChar(s, L'\b');
        EXPECT_EQ(s.text, c.after) << c.text << " [" << c.start << "," << c.end << ")";
        EXPECT_EQ(s.start, c.caret);
        EXPECT_EQ(s.end, c.caret);
    }
}

TEST(MacAddressMaskTest, PasteOverTheWholeText) {
    State s{L"AA:BB:CC:DD:EE:FF", 0, 17};
    MacAddressMask::PasteText(s, L"00:11:22:33:44:55");
    EXPECT_EQ(s.text, L"00:11:22:33:44:55");

    s = {L"AA:BB:CC:DD:EE:FF", 0, 17};
    MacAddressMask::PasteText(s, L"001122334455");
    // Every third pasted digit falls on a literal and is dropped.
    EXPECT_EQ(s.text, L"00:12:33:45:EE:FF");
    EXPECT_EQ(s.start, 0u);
    EXPECT_EQ(s.end, 17u);

    // Only positions 0 to 4 are selected, so the paste ends there. The 'g' and the other
    // characters that are not hexadecimal leave '0' at digit positions, and the ';' falls on the
    // colon.
    s = {L"AA:BB:CC:DD:EE:FF", 0, 5};
    MacAddressMask::PasteText(s, L"1g;\x07ZZZZ");
    EXPECT_EQ(s.text, L"10:00:CC:DD:EE:FF");
}

TEST(MacAddressMaskTest, PasteAtTheCaretFillsOnlyTheRoomLeft) {
    State s{L"", 0, 0};
    MacAddressMask::PasteText(s, L"a1b2c3");
    EXPECT_EQ(s.text, L"A1:2C:");
    EXPECT_EQ(s.start, 0u);
    EXPECT_EQ(s.end, 5u);

    // The text already has all 17 characters and nothing is selected, so there is no room and the
    // paste changes nothing.
    s = {L"0A:1B:2C:3D:4E:5F", 3, 3};
    MacAddressMask::PasteText(s, L"99");
    EXPECT_EQ(s.text, L"0A:1B:2C:3D:4E:5F");

    // The 'x' falls on the colon at 14, F and 7 fill 15 and 16, and the remaining sevens are
    // dropped.
    s = {L"0A:1B:2C:3D:4E", 14, 14};
    MacAddressMask::PasteText(s, L"xF7777");
    EXPECT_EQ(s.text, L"0A:1B:2C:3D:4E:F7");
}

TEST(MacAddressMaskTest, ClearSelectionTable) {
    // Digits inside the text turn to '0', as with a backspace over a selection, but an empty
    // selection changes nothing here, whereas a backspace would act on the character before the
    // caret.
    const struct {
        const wchar_t* text;
        size_t start, end;
        const wchar_t* after;
    } cases[] = {
        {L"0A:1B:2C", 0, 4, L"00:0B:2C"},
        {L"0A:1B:2C", 5, 8, L"0A:1B"},
        {L"0A:1B:2C", 3, 3, L"0A:1B:2C"},
    };
    for (const auto& c : cases) {
        State s{c.text, c.start, c.end};
        MacAddressMask::ClearSelection(s);
        EXPECT_EQ(s.text, c.after) << c.text;
    }
}

TEST(MacAddressMaskTest, ValidTextTable) {
    for (const wchar_t* good : {L"", L"0", L"0A:", L"0A:1B:2C:3D:4E:5F"})
        EXPECT_TRUE(MacAddressMask::IsValidText(good)) << good;
    // A partial text is valid as long as each character suits its position: "0A:" passes, but
    // "0A1" has a digit where the colon belongs, and a colon after the sixth pair exceeds the
    // mask.
    for (const wchar_t* bad : {L"0a", L"0A1", L"0A:1B:2C:3D:4E:5F:", L"0A:1B:2C:3D:4E:5G", L"0A-1B", L"GG"})
        EXPECT_FALSE(MacAddressMask::IsValidText(bad)) << bad;
}

}  // namespace
