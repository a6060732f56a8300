#pragma once
// What a hyperlink static may open: web and mail addresses only, so that a
// link can never start a program or open a local file.
#include <string>

// The address a link opens: its URL, or its own text when the URL is empty
// (surrounding white space dropped).
std::string LinkTarget(const std::string& url, const std::string& text);
// http:// and https:// with a host, and mailto: with an address; no white
// space or control characters.
bool IsOpenableLink(const std::string& target);
