#pragma once
// Helpers shared by the platform's path-related sources.
#include <string>

namespace platform::detail {

std::string HomeFolder();
// $variable when it holds an absolute path, else $HOME/fallbackUnderHome.
std::string XdgBase(const char* variable, const char* fallbackUnderHome);
// The user's config folder for the program, not created.
std::string UserConfigFolderPath();
// ProgramFolder for an executable that lies in exeFolder.
std::string ProgramFolderFor(const std::string& exeFolder);

}  // namespace platform::detail
