#pragma once
// What the families' windows may ask of the main window's player: the prefix
// of the file names it makes, and which file it plays.
#include <string>

namespace recorder {

class PlaybackWindow {
public:
    virtual ~PlaybackWindow() = default;
    virtual std::string FilePrefix() = 0;
    virtual void ClosePlayback() = 0;
    virtual bool OpenForPlayback(const std::string& path) = 0;
};

}  // namespace recorder
