/*
 * Checks a folder path against Linux or Windows naming rules and creates its missing folders once
 * the user agrees. PlanPath works on the text alone and yields the folders in creation order.
 * CreatePath carries out such a plan, and MakeSurePathExists adds the questions and messages
 * around it.
 */
#include "common/FolderNameRules.h"

#include "language/ids.h"
#include "platform/Folders.h"
#include "platform/Prompt.h"
#include "platform/StringTable.h"

namespace {

bool IsDriveLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Splits rest at sep into components, each checked; plan.folders gets the
// prefix of full up to the end of each one.
bool AddComponents(PathPlan& plan, std::string_view full, size_t restStart, size_t restEnd, char sep,
                   PathRules rules) {
    // For "/var/log/" the caller passes restStart 1 and restEnd 8, which leaves out the last
    // slash; the folders become "/var" and "/var/log". An empty component, as in "/var//log",
    // fails the check.
    size_t start = restStart;
    for (;;) {
        size_t end = full.find(sep, start);
        if (end == std::string_view::npos || end > restEnd)
            end = restEnd;
        if (!IsValidPathComponent(full.substr(start, end - start), rules))
            return false;
        plan.folders.emplace_back(full.substr(0, end));
        if (end == restEnd)
            return true;
        start = end + 1;
    }
}

std::string FolderMessage(const std::string& path, uint32_t tailId) {
    return platform::LoadResString(ids::IDS_FOLDER_HEADING) + "\n\n" + path + "\n\n" +
           platform::LoadResString(tailId);
}

int ReportFailure(const std::string& path, int code) {
    platform::ShowMessage(
        FolderMessage(path, code == kPathInvalid ? ids::IDS_FOLDER_NAME_INVALID : ids::IDS_FOLDER_NOT_CREATED),
        platform::LoadResString(ids::IDS_APP_NAME), platform::MB_OK | platform::MB_ICONEXCLAMATION);
    // Hands the code back unchanged so that callers can report and return in one statement.
    return code;
}

}  // namespace

bool IsValidPathComponent(std::string_view name, PathRules rules) {
    if (name.empty())
        return false;
    if (rules == PathRules::Linux)
        return name != "." && name != ".." && name.find('\0') == std::string_view::npos &&
               name.find('/') == std::string_view::npos;
    const auto isEdge = [](char c) { return c == '\t' || c == ' ' || c == '.'; };
    if (isEdge(name.front()) || isEdge(name.back()))
        return false;
    return name.find_first_of("\"*/:<>?\\|") == std::string_view::npos;
}

PathPlan PlanPath(std::string_view path, PathRules rules) {
    PathPlan plan;
    if (rules == PathRules::Windows) {
        // "C:" without the backslash is refused, while "C:\" alone is a valid plan with no
        // folders. A trailing backslash as in "C:\a\" leaves an empty last component and fails,
        // unlike the trailing slash under Linux rules.
        if (path.size() < 3 || !IsDriveLetter(path[0]) || path[1] != ':' || path[2] != '\\')
            return plan;
        plan.root = std::string(path.substr(0, 3));
        plan.valid = path.size() == 3 || AddComponents(plan, path, 3, path.size(), '\\', rules);
    } else {
        if (path.empty() || path[0] != '/')
            return plan;
        plan.root = "/";
        size_t end = path.size();
        if (end > 1 && path[end - 1] == '/')
            --end;
        plan.valid = path.size() == 1 || AddComponents(plan, path, 1, end, '/', rules);
    }
    // Drops the components gathered before the bad one, so an invalid plan never offers part of a
    // path.
    if (!plan.valid)
        plan.folders.clear();
    return plan;
}

int CreatePath(const std::string& path, bool checkOnly) {
    const PathPlan plan = PlanPath(path);
    if (!plan.valid)
        return kPathInvalid;
    if (plan.folders.empty()) {
        if (checkOnly)
            return kPathOk;
        return platform::GetPathKind(plan.root) == platform::PathKind::Folder ? kPathOk : kPathNotCreated;
    }
    if (checkOnly)
        return kPathOk;
    // Parents come before children. Folders that already exist are passed too, so this relies on
    // CreateFolder succeeding for them. After a failure, the folders made earlier stay.
    for (const std::string& folder : plan.folders)
        if (!platform::CreateFolder(folder))
            return kPathNotCreated;
    return kPathOk;
}

int MakeSurePathExists(const std::string& path) {
    // The name is checked before the disk is looked at, so the user is not asked to create a
    // folder whose name breaks the rules.
    const int check = CreatePath(path, true);
    if (check != kPathOk)
        return ReportFailure(path, check);
    const PathPlan plan = PlanPath(path);
    // The last planned folder is the path itself without a trailing slash; a bare root has no
    // folders and stands for itself.
    const std::string& target = plan.folders.empty() ? plan.root : plan.folders.back();
    switch (platform::GetPathKind(target)) {
    case platform::PathKind::Folder:
        return 0;
    case platform::PathKind::Other:
        return ReportFailure(path, kPathNotCreated);
    case platform::PathKind::Missing:
        break;
    }
    const int answer = platform::ShowMessage(FolderMessage(path, ids::IDS_ASK_CREATE_FOLDER),
                                             platform::LoadResString(ids::IDS_APP_NAME),
                                             platform::MB_YESNO | platform::MB_ICONQUESTION);
    if (answer != platform::IDYES)
        return -1;
    // The user's consent does not guarantee success, so a failure here is reported as well.
    const int created = CreatePath(path, false);
    if (created != kPathOk)
        return ReportFailure(path, created);
    return 0;
}
