/*
 * Turns a format's rate, bits and channels into zero-based list positions.
 */
#include "recorder/dialogs/ProfileIndex.h"

namespace recorder {

int SampleRateToIndex(int rate) {
    switch (rate) {
        case 8000: return 0;
        case 11025: return 1;
        case 16000: return 2;
        case 22050: return 3;
        default: return rate;
    }
}

short BitsToIndex(short bits) {
    switch (bits) {
        case 4: return 0;
        case 8: return 1;
        case 16: return 2;
        default: return bits;
    }
}

// Mono gives 0 and stereo 1; nothing is checked, so 0 gives -1.
int ChannelsToIndex(int channels) { return channels - 1; }

}  // namespace recorder
