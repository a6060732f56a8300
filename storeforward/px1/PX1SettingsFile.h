#pragma once
// The PX1 unit's ".set" settings file: the settings lines exactly as they
// would be sent, one per line with CR LF, 8-bit text. It may hold the FTP
// and PPP passwords, so it is created owner-only. Loading reads each line
// back as if the unit had answered it.
#include <string>

#include "storeforward/px1/PX1Settings.h"

namespace px1 {

struct PX1FileResult {
    enum Kind {
        Ok,
        Refused,      // a value cannot go into a line: nothing was written
        OpenFailed,
        WriteFailed,
        ReadFailed,
    } kind = Ok;
    int cause = 0;        // the file error's cause code
    std::string refused{};  // the value that was refused
    int linesApplied = 0; // lines of a loaded file that changed settings
};

// GEN, the five TMR PGM lines, MOV, VLT, TGR 0, TGR 1, and with the network
// right FTP, PPP, SEGSIZE, NOT. An existing file is replaced only once the
// new one is complete.
PX1FileResult SavePX1SettingsFile(const std::string& path, const PX1Settings& settings, bool networkRight);
// Without the network right the FTP, PPP, SEGSIZE and NOT lines are passed
// over. A read error ends the load; the lines read so far stay applied.
PX1FileResult LoadPX1SettingsFile(const std::string& path, PX1Settings& settings, bool networkRight);

}  // namespace px1
