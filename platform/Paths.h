#pragma once
// Where the program and its files live.
#include <string>

namespace platform {

// The folder of the program's own files (language library, help documents,
// profiles), without a trailing separator: the executable's folder, or, for
// a program installed as <prefix>/bin/corvane2, <prefix>/share/corvane2
// where the install put them.
std::string ProgramFolder();
// ${XDG_CONFIG_HOME:-$HOME/.config}/corvane2 (created on demand).
std::string UserConfigFolder();
// ${XDG_STATE_HOME:-$HOME/.local/state}/corvane2 (created on demand).
std::string UserStateFolder();
// The user's documents folder: $XDG_DOCUMENTS_DIR, else the one named in
// user-dirs.dirs, else $HOME/Documents when it exists, else $HOME.
std::string DocumentsFolder();
std::string CurrentFolder();
bool IsWritableFolder(const std::string& path);
// Creates path and its missing parents (mkdir -p); true when it is a folder.
bool MakeFolders(const std::string& path);
// The same, creating the missing folders owner-only (0700).
bool MakePrivateFolders(const std::string& path);
// Joins with a single "/".
std::string JoinPath(const std::string& a, const std::string& b);

}  // namespace platform
