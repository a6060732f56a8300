#pragma once
// The disabled look of an image button without a disabled bitmap: half the
// pixels of the normal bitmap in the button-face colour.
#include <cstdint>

#include "controls/ColourRef.h"

// rgb: 3 bytes per pixel, rows back to back; alpha: one byte per pixel or
// null. At every even column x of every row y the pixel (x + y mod 2, y)
// becomes the face colour, opaque.
void ApplyCheckerboard(uint8_t* rgb, uint8_t* alpha, int width, int height, RgbColour face);
