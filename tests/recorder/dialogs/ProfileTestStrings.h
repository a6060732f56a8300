#pragma once
// The English texts of the recorder dialogs, read from the source tree.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/StringTable.h"

namespace testsupport {

inline void LoadRecorderDialogStrings() {
    const char* dir = std::getenv("CORVANE_SOURCE_DIR");
    const std::string root = dir ? dir : ".";
    for (const char* name : {"strings-recorderdialogs.xml", "strings-recorder.xml", "strings.xml"}) {
        std::ifstream in(root + "/language/english/" + name);
        std::stringstream text;
        text << in.rdbuf();
        std::string error;
        ASSERT_TRUE(platform::LoadStringTableXml(text.str(), &error)) << name << ": " << error;
    }
}

}  // namespace testsupport
