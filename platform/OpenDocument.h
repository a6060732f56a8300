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

// Replaces the opener (called with paths that exist); nullptr restores the
// desktop's. For tests.
using DocumentOpener = std::function<bool(const std::string& path)>;
void SetDocumentOpener(DocumentOpener opener);

}  // namespace platform
