#pragma once
// Names that come from a device (recorder ids, recording and receiver names)
// become parts of file names and search patterns; they are made safe first.
#include <string>
#include <string_view>

// The most bytes a part keeps: file names stay far below the system's limit
// whatever the prefix and the endings around the part.
inline constexpr size_t kMaxFileNamePart = 64;

// Path separators, control characters and the characters that file searches
// or other systems read as wildcards or reserved (* ? [ ] : | " < > ^) become
// '_', as does every "..". A name that is only dots becomes underscores. A
// longer name than kMaxFileNamePart bytes is cut there (never inside a
// UTF-8 character). A name that needs none of this comes back unchanged, so
// files written from it earlier still match.
std::string SafeFileNamePart(std::string_view name);

// True when SafeFileNamePart would leave the name unchanged.
bool IsSafeFileNamePart(std::string_view name);
