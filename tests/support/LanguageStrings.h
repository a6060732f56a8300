#pragma once
// Tests that run without the language library take the string tables they
// speak with straight from the source tree (CORVANE_SOURCE_DIR, else the
// tree the test was built from).
#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>

#include "platform/StringTable.h"

namespace testsupport {

inline void LoadSourceStringTables(std::initializer_list<const char*> names) {
    const char* dir = std::getenv("CORVANE_SOURCE_DIR");
    const std::string root = dir ? dir : CORVANE_SOURCE_TREE;
    for (const char* name : names) {
        std::ifstream in(root + "/language/english/" + name);
        std::stringstream text;
        text << in.rdbuf();
        platform::LoadStringTableXml(text.str());
    }
}

}  // namespace testsupport
