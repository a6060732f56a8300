#include "controls/ColourStaticModel.h"

TextFontSpec MakeTextFontSpec(int pointSize, const std::string& faceName, int bold, bool italic) {
    TextFontSpec f;
    f.heightTenths = pointSize * 10;
    f.weight = bold == 1 ? 700 : 400;
    f.italic = italic;
    // Cut by characters, not bytes, so that no UTF-8 sequence is split.
    size_t chars = 0;
    size_t i = 0;
    for (; i < faceName.size(); ++i) {
        if ((static_cast<unsigned char>(faceName[i]) & 0xC0) != 0x80) {
            if (chars == TextFontSpec::kMaxFaceName)
                break;
            ++chars;
        }
    }
    f.faceName = faceName.substr(0, i);
    return f;
}
