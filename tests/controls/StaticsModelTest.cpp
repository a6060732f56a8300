// The pure parts of the statics, buttons and group boxes: link addresses,
// the disabled look, group membership, colours and fonts.
#include <gtest/gtest.h>

#include <vector>

#include "controls/CheckerboardImage.h"
#include "controls/ColourRef.h"
#include "controls/ColourStaticModel.h"
#include "controls/GroupBoxGeometry.h"
#include "controls/StaticLinkRules.h"

namespace {

TEST(StaticLinkRulesTest, OnlyWebAndMailAddressesOpen) {
    const struct {
        const char* target;
        bool opens;
    } cases[] = {
        {"https://www.example.com/support", true},
        {"http://example.com", true},
        {"HTTPS://EXAMPLE.COM", true},
        {"mailto:support@example.com", true},
        {"https://", false},
        {"mailto:", false},
        {"https:///etc/passwd", false},
        {"file:///etc/passwd", false},
        {"/usr/bin/xterm", false},
        {"www.example.com", false},
        {"javascript:alert(1)", false},
        {"https://example.com/a b", false},
        {"https://example.com/\n--help", false},
        {"smb://host/share", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsOpenableLink(c.target), c.opens) << c.target;
}

TEST(StaticLinkRulesTest, EmptyUrlOpensTheText) {
    // The text stands in when the address is empty, with the blanks around it trimmed; a given
    // address wins over the text.
    EXPECT_EQ(LinkTarget("", " https://example.com "), "https://example.com");
    EXPECT_EQ(LinkTarget("mailto:a@b.c", "Write to us"), "mailto:a@b.c");
}

TEST(CheckerboardImageTest, HalfThePixelsTakeTheFace) {
    const int w = 5;
    const int h = 3;
    std::vector<uint8_t> rgb(w * h * 3, 0x10);
    // Starts fully transparent. Face pixels must become opaque, or they would not show, and the
    // others keep their alpha.
    std::vector<uint8_t> alpha(w * h, 0);
    ApplyCheckerboard(rgb.data(), alpha.data(), w, h, RgbColour{0xC0, 0xC1, 0xC2});
    // Row 0 from column 0, row 1 from column 1, every second column.
    const char* expected[] = {"X.X.X", ".X.X.", "X.X.X"};
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Pixels lie row by row, three bytes each: (1, 1) is pixel 1 * 5 + 1 = 6, so its
            // colour starts at byte 18.
            const size_t i = static_cast<size_t>(y * w + x);
            const bool face = expected[y][x] == 'X';
            EXPECT_EQ(rgb[3 * i], face ? 0xC0 : 0x10) << x << "," << y;
            EXPECT_EQ(rgb[3 * i + 1], face ? 0xC1 : 0x10);
            EXPECT_EQ(rgb[3 * i + 2], face ? 0xC2 : 0x10);
            EXPECT_EQ(alpha[i], face ? 0xFF : 0x00);
        }
    }
}

TEST(CheckerboardImageTest, OddWidthStaysInsideAndNoAlphaIsFine) {
    // Three by two pixels take 18 bytes, so the guard starts at byte 18. Row 1 paints column 1; a
    // step of two from there lands on the guard if the row end is not respected.
    std::vector<uint8_t> rgb(2 * 3 * 3 + 3, 0x22);  // one pixel of guard
    ApplyCheckerboard(rgb.data(), nullptr, 3, 2, RgbColour{1, 2, 3});
    EXPECT_EQ(rgb[18], 0x22);
    EXPECT_EQ(rgb[3 * 4], 1);  // (1, 1)
    // Without pixels the call returns and touches nothing.
    ApplyCheckerboard(nullptr, nullptr, 3, 2, RgbColour{});
}

TEST(GroupBoxGeometryTest, CheckableGroupMembersTable) {
    // Left, top, width and height: x runs from 10 up to but not including 210, y from 10 to 110. A
    // partial overlap makes a member here, unlike in the group collection below.
    const BoxRect box{10, 10, 200, 100};
    const std::vector<GroupCandidate> candidates = {
        {{20, 30, 50, 20}, false},    // inside
        {{190, 30, 50, 20}, false},   // overlapping the right edge
        {{20, 30, 50, 20}, true},     // inside but excluded
        {{300, 30, 50, 20}, false},   // outside
        {{0, 0, 400, 300}, false},    // a box around the whole group
        {{210, 30, 50, 20}, false},   // touching the right edge from outside
        {{20, 30, 0, 20}, false},     // empty
    };
    // One answer per candidate, in the same order.
    const std::vector<bool> expected = {true, true, false, false, false, false, false};
    EXPECT_EQ(CheckableGroupMembers(box, candidates), expected);
    // Members are on only while the box is both enabled and checked.
    EXPECT_TRUE(CheckableGroupEnables(true, true));
    EXPECT_FALSE(CheckableGroupEnables(true, false));
    EXPECT_FALSE(CheckableGroupEnables(false, true));
}

// The far corner is position plus size and must lie before the box's edge: 20 + 190 = 210 is
// already out, 10 + 199 = 209 is still in.
TEST(GroupBoxGeometryTest, GroupCollectionNeedsBothCornersInside) {
    const BoxRect box{10, 10, 200, 100};
    EXPECT_TRUE(IsInGroupCollection(box, {20, 20, 50, 20}));
    EXPECT_FALSE(IsInGroupCollection(box, {180, 20, 50, 20}));  // sticks out on the right
    EXPECT_FALSE(IsInGroupCollection(box, {20, 100, 50, 20}));  // and at the bottom
    EXPECT_FALSE(IsInGroupCollection(box, {20, 20, 190, 20}));  // flush right: the edge is outside
    EXPECT_TRUE(IsInGroupCollection(box, {10, 10, 199, 99}));
}

TEST(ColourStaticModelTest, TextColourAloneShowsOnTheFirstBrush) {
    ColourStaticStyle s;
    EXPECT_FALSE(s.coloursOn);
    EXPECT_EQ(s.text, 0xFFFFFFu);
    s.SetTextColour(0x00FF00);
    EXPECT_TRUE(s.coloursOn);
    // The brush has a near-black value before any background is chosen, so a text colour alone is
    // enough to switch colours on.
    EXPECT_EQ(s.brush, 0x000005u);
    EXPECT_EQ(ToRgb(s.brush), (RgbColour{5, 0, 0}));
    s.SetBkColour(0xFF0000);
    EXPECT_EQ(s.brush, 0xFF0000u);
    EXPECT_EQ(ToRgb(s.brush), (RgbColour{0, 0, 0xFF}));
}

TEST(ColourStaticModelTest, FontSpec) {
    const TextFontSpec f = MakeTextFontSpec(12, "Sans", 1, true);
    EXPECT_EQ(f.heightTenths, 120);
    EXPECT_EQ(f.weight, 700);
    EXPECT_TRUE(f.italic);
    // Of the values tried here, 1 gives bold, while 2 stays at normal weight.
    EXPECT_EQ(MakeTextFontSpec(9, "Sans", 2, false).weight, 400);
    const std::string longName = "Ä" + std::string(40, 'x');
    const TextFontSpec cut = MakeTextFontSpec(9, longName, 0, false);
    // The face name is cut to 31 characters, not bytes: the two-byte Ä counts once and 30 x
    // follow, so no character is split.
    EXPECT_EQ(cut.faceName, "Ä" + std::string(30, 'x'));
}

TEST(ColourRefTest, RedIsTheLowByte) {
    EXPECT_EQ(ToRgb(0x0000FF), (RgbColour{0xFF, 0, 0}));
    EXPECT_EQ(ToRgb(0x800080), (RgbColour{0x80, 0, 0x80}));
    // Blue 3 goes to the high byte, green 2 to the middle and red 1 to the low one.
    EXPECT_EQ(ToColourRef(RgbColour{1, 2, 3}), 0x030201u);
}

}  // namespace
