#pragma once
// The string tables the PX1 window and its session speak with, for the
// texts of messages and the log.
#include "tests/support/LanguageStrings.h"

namespace px1_test {

inline void LoadPX1Strings() { testsupport::LoadSourceStringTables({"strings-integrations.xml", "strings-px1.xml"}); }

}  // namespace px1_test
