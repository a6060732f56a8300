#pragma once
// The colours and font of a coloured static text.
#include <string>

#include "controls/ColourRef.h"

struct ColourStaticStyle {
    bool coloursOn = false;
    ColourRef text = 0xFFFFFF;
    ColourRef background = 0x000000;
    // The background is painted with the brush, which only SetBkColour
    // replaces: a text colour alone shows on this near-black.
    ColourRef brush = 0x000005;

    void SetTextColour(ColourRef c) {
        coloursOn = true;
        text = c;
    }
    void SetBkColour(ColourRef c) {
        coloursOn = true;
        brush = c;
        background = c;
    }
};

struct TextFontSpec {
    int heightTenths = 0;  // tenths of a point
    std::string faceName;  // at most kMaxFaceName characters
    int weight = 400;
    bool italic = false;
    static constexpr size_t kMaxFaceName = 31;
};

// bold is 1 for bold; any other value is normal weight.
TextFontSpec MakeTextFontSpec(int pointSize, const std::string& faceName, int bold, bool italic);
