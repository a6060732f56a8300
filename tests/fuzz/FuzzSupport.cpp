/*
 * Gives the fuzz targets their failure exit and one scratch folder for the process. The folder is
 * created on the first request for its path, later file names are joined to it, and a run empties
 * it without removing it. The static that owns it deletes it at normal exit.
 */
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <system_error>

#include "tests/fuzz/FuzzBytes.h"
#include "tests/fuzz/ScratchFiles.h"

namespace fuzz {

namespace fs = std::filesystem;

// Aborting makes the fuzzer keep the input as a crash. It also skips static destructors, so the
// scratch folder stays on disk after a failure.
void Fail(const char* what) {
    std::fprintf(stderr, "property failed: %s\n", what);
    std::abort();
}

namespace {

struct Scratch {
    std::string path;
    Scratch() {
        std::error_code ec;
        const char* tmp = std::getenv("TMPDIR");
        const fs::path base = tmp && *tmp ? fs::path(tmp) : fs::temp_directory_path(ec);
        // A name of its own keeps parallel fuzz jobs apart.
        std::random_device random;
        char name[64];
        std::snprintf(name, sizeof name, "corvane-fuzz-%08x%08x", random(), random());
        path = (base / name).string();
        fs::remove_all(path, ec);
        fs::create_directories(path, ec);
    }
    ~Scratch() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

Scratch& TheScratch() {
    static Scratch scratch;
    return scratch;
}

}  // namespace

const std::string& ScratchFolder() { return TheScratch().path; }

std::string ScratchPath(const std::string& name) { return ScratchFolder() + "/" + name; }

std::string WriteScratchFile(const std::string& name, std::string_view bytes) {
    const std::string path = ScratchPath(name);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path;
}

// The folder itself stays, so paths already handed out remain usable. Errors land in ec and are
// ignored.
void ClearScratchFolder() {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(ScratchFolder(), ec)) fs::remove_all(entry.path(), ec);
}

}  // namespace fuzz
