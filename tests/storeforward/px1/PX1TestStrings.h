#pragma once
// The language library's string tables the PX1 window and its session
// speak with, for the texts of messages and the log.
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/StringTable.h"

namespace px1_test {

inline void LoadPX1Strings() {
    const char* dir = std::getenv("CORVANE_SOURCE_DIR");
    const std::string root = dir ? dir : CORVANE_SOURCE_TREE;
    for (const char* name : {"strings-integrations.xml", "strings-px1.xml"}) {
        std::ifstream in(root + "/language/english/" + name);
        std::stringstream text;
        text << in.rdbuf();
        platform::LoadStringTableXml(text.str());
    }
}

}  // namespace px1_test
