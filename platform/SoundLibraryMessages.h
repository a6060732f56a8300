#pragma once
// The sound libraries under PortAudio print what they find while probing
// (ALSA's configuration of cards that are not there, JACK's missing server)
// straight to the terminal; PortAudio reports what matters as its own error.

namespace platform {

// Sends those messages nowhere. Once is enough; later calls do nothing.
void SilenceSoundLibraryMessages();

}  // namespace platform
