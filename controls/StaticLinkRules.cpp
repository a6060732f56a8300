/*
 * Picks the address a link stands for and judges by its form alone whether it may be opened.
 * LinkTarget yields a trimmed candidate; IsOpenableLink refuses it for a forbidden byte first,
 * then for an unlisted scheme.
 */
#include "controls/StaticLinkRules.h"

#include <cctype>

namespace {

std::string Trim(const std::string& s) {
    const char* ws = " \t\r\n";
    const size_t first = s.find_first_not_of(ws);
    if (first == std::string::npos)
        return {};
    return s.substr(first, s.find_last_not_of(ws) - first + 1);
}

bool StartsWithNoCase(const std::string& s, const std::string& prefix) {
    if (s.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i])
            return false;
    return true;
}

}  // namespace

std::string LinkTarget(const std::string& url, const std::string& text) {
    const std::string u = Trim(url);
    return u.empty() ? Trim(text) : u;
}

bool IsOpenableLink(const std::string& target) {
    for (unsigned char c : target)
        if (c <= 0x20 || c == 0x7F)
            return false;
    struct Scheme {
        const char* prefix;
    };
    static const Scheme kSchemes[] = {{"http://"}, {"https://"}, {"mailto:"}};
    for (const Scheme& s : kSchemes) {
        const std::string prefix = s.prefix;
        if (StartsWithNoCase(target, prefix))
            return target.size() > prefix.size() && target[prefix.size()] != '/';
    }
    return false;
}
