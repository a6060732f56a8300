#!/usr/bin/env bash
# Checks that string ids are named in language/ids.h and used by name:
# - no bare number passed to the string-loading functions;
# - no constant of our own for a string id (kIds... = 37801, kStr... = 146).
# Prints each offending line as file:line: text and exits 1 when there is one.
set -uo pipefail
root="$(cd "${1:-$(dirname "$0")/..}" && pwd)"
cd "$root" || exit 2

folders=(platform common controls links recordings recorder integrations storeforward tests bench)
existing=()
for d in "${folders[@]}"; do [[ -d "$d" ]] && existing+=("$d"); done

loaders='LoadResString|ResString|LoadFormatString|LogStringId|LogString|SetResString|HasResString|ShowMessage[A-Za-z]*|S'
calls="\\b($loaders)\\(\\s*[0-9]"
constants='\b(kIds|kStr|Ids|IDS_)[A-Z][A-Za-z0-9_]*(\[[^]]*\])?\s*=\s*\{?\s*[0-9]'

# The string table's own test loads tables of its own, with ids of its own.
exempt='^tests/platform/StringTableTest\.cpp:'

hits=$(grep -rnE "$calls|$constants" --include='*.h' --include='*.cpp' "${existing[@]}" 2>/dev/null |
       grep -vE "$exempt" | grep -vE '^[^:]+:[0-9]+:\s*//')
if [[ -n "$hits" ]]; then
    echo "String ids must be used by their names in language/ids.h:"
    echo "$hits"
    exit 1
fi
exit 0
