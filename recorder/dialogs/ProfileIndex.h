#pragma once
// Selection indexes of the profile dialog's format lists.

namespace recorder {

// 8000 -> 0, 11025 -> 1, 16000 -> 2, 22050 -> 3; anything else unchanged.
int SampleRateToIndex(int rate);
// 4 -> 0, 8 -> 1, 16 -> 2; anything else unchanged.
short BitsToIndex(short bits);
int ChannelsToIndex(int channels);

}  // namespace recorder
