/*
 * Lists a folder through the error-code forms of the filesystem calls, so an unreadable folder
 * raises no exception.
 */
#include "platform/FolderListing.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace platform {

std::vector<std::string> ListFileNames(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code kindError;
        // The separate error code lets an entry that cannot be examined be skipped without ending
        // the loop. Links to regular files count too.
        if (it->is_regular_file(kindError)) names.push_back(it->path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace platform
