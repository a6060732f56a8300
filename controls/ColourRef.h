#pragma once
// Colours as the controls' owners give them: 0x00BBGGRR, red in the low
// byte (0x0000FF is red, 0xFF0000 blue).
#include <cstdint>

using ColourRef = uint32_t;

struct RgbColour {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    constexpr bool operator==(const RgbColour&) const = default;
};

constexpr RgbColour ToRgb(ColourRef c) {
    return {static_cast<uint8_t>(c & 0xFF), static_cast<uint8_t>((c >> 8) & 0xFF),
            static_cast<uint8_t>((c >> 16) & 0xFF)};
}

constexpr ColourRef ToColourRef(RgbColour c) {
    return static_cast<ColourRef>(c.red) | (static_cast<ColourRef>(c.green) << 8) |
           (static_cast<ColourRef>(c.blue) << 16);
}
