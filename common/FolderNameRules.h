#pragma once
// Which folder names the user may type, and making sure a folder exists.
//
// Linux rules: a path is absolute ("/" alone is the root); its components
// may not be empty, "." or "..", nor hold a NUL; one trailing "/" is
// allowed. Windows rules: a path starts with a drive root such as "C:\";
// components are separated by "\", may not be empty, may not begin or end
// with a tab, a space or a point, and may not hold " * / : < > ? \ |.
#include <string>
#include <string_view>
#include <vector>

enum class PathRules { Linux, Windows };
#ifdef _WIN32
inline constexpr PathRules kNativePathRules = PathRules::Windows;
#else
inline constexpr PathRules kNativePathRules = PathRules::Linux;
#endif

// Results of CreatePath.
enum : int { kPathOk = 0, kPathInvalid = 1, kPathNotCreated = 2 };

bool IsValidPathComponent(std::string_view name, PathRules rules = kNativePathRules);

// A checked path: the root it starts from and every folder from the first
// component down to the path itself, in the order they must be created.
struct PathPlan {
    bool valid = false;
    std::string root;
    std::vector<std::string> folders;
};
PathPlan PlanPath(std::string_view path, PathRules rules = kNativePathRules);

// kPathOk, kPathInvalid when the path breaks the rules, kPathNotCreated when
// a folder could not be created or is not a folder (a file of that name).
// checkOnly checks the name alone, except that a bare root must exist.
int CreatePath(const std::string& path, bool checkOnly);

// 0 when the folder exists or was created after the user agreed; -1 when
// the user declined; kPathInvalid or kPathNotCreated after telling the user
// why. A file of that name counts as a folder that cannot be made.
int MakeSurePathExists(const std::string& path);
