/*
 * Recolours every other pixel in place, odd rows starting one column later: in a 4 by 2 bitmap
 * these are (0,0), (2,0), (1,1) and (3,1).
 */
#include "controls/CheckerboardImage.h"

#include <cstddef>

void ApplyCheckerboard(uint8_t* rgb, uint8_t* alpha, int width, int height, RgbColour face) {
    if (!rgb || width <= 0 || height <= 0)
        return;
    for (int y = 0; y < height; ++y) {
        for (int x = y % 2; x < width; x += 2) {
            const size_t i = static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x);
            rgb[3 * i] = face.red;
            rgb[3 * i + 1] = face.green;
            rgb[3 * i + 2] = face.blue;
            if (alpha)
                alpha[i] = 0xFF;
        }
    }
}
