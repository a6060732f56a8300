#pragma once
// Opening a document with the desktop's default application for it.
#include <functional>
#include <string>

namespace platform {

enum class OpenDocumentResult { Opened, NotFound, Failed };

// NotFound when path names no regular file; Failed when the desktop's
// opener could not be started. The opener runs without a shell and is not
// waited for.
OpenDocumentResult OpenDocument(const std::string& path);

// Opens an http, https or mailto link with the desktop's handler for it;
// false for any other link, and when the opener could not be started.
bool OpenLink(const std::string& url);

// Replaces the opener (called with paths that exist and with the links
// OpenLink accepts); nullptr restores the
// desktop's. For tests.
using DocumentOpener = std::function<bool(const std::string& path)>;
void SetDocumentOpener(DocumentOpener opener);

}  // namespace platform
