// The store-and-forward files: a PX1 ".set" settings file and a ".sfs"
// script file as a user may hand them over, loaded and saved again; and a
// ".sfl" log file made of receiver log replies.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/TextEncoding.h"
#include "storeforward/px1/PX1SettingsFile.h"
#include "storeforward/receiver/SnfLogList.h"
#include "storeforward/scripts/ScriptFile.h"
#include "tests/fuzz/FuzzBytes.h"
#include "tests/fuzz/ScratchFiles.h"

namespace {

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void SettingsFile(fuzz::FuzzBytes& in) {
    const bool networkRight = in.Bool();
    const std::string path = fuzz::WriteScratchFile("unit.set", in.Rest());
    px1::PX1Settings settings = px1::PX1Settings::Initial();
    px1::LoadPX1SettingsFile(path, settings, networkRight);
    // What was loaded saves, and loads back to the same settings.
    const std::string saved = fuzz::ScratchPath("saved.set");
    const px1::PX1FileResult r = px1::SavePX1SettingsFile(saved, settings, networkRight);
    if (r.kind != px1::PX1FileResult::Ok) return;
    px1::PX1Settings again = px1::PX1Settings::Initial();
    fuzz::Check(px1::LoadPX1SettingsFile(saved, again, networkRight).kind == px1::PX1FileResult::Ok,
                "a saved settings file does not load");
    // Values 3 to 6 of the NOT line come in replies only and are never written.
    for (size_t slot = 12; slot < px1::kPX1AdvancedSlots; ++slot) again.advanced[slot] = settings.advanced[slot];
    // A loaded line loses its trailing blanks: so does the value that ends it
    // (FTP, PPP, SEGSIZE and NOT end with slots 5, 7, 9 and 11).
    for (size_t slot : {5, 7, 9, 11}) {
        std::string& value = settings.advanced[slot];
        while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.pop_back();
    }
    fuzz::Check(again == settings, "a saved settings file loads other settings");
}

void ScriptFile(fuzz::FuzzBytes& in) {
    const std::string path = fuzz::WriteScratchFile("script.sfs", in.Rest());
    scripts::CScriptTokenCollection script;
    const scripts::ScriptFileResult r = scripts::ReadScriptFile(path, script);
    if (r.kind != scripts::ScriptFileResult::Ok) return;
    const std::string saved = fuzz::ScratchPath("saved.sfs");
    fuzz::Check(scripts::WriteScriptFile(saved, script).kind == scripts::ScriptFileResult::Ok, "a script does not save");
    scripts::CScriptTokenCollection again;
    fuzz::Check(scripts::ReadScriptFile(saved, again).kind == scripts::ScriptFileResult::Ok, "a saved script does not read");
    const std::string first = ReadAll(saved);
    fuzz::Check(scripts::WriteScriptFile(saved, again).kind == scripts::ScriptFileResult::Ok, "a script does not save");
    fuzz::Check(ReadAll(saved) == first, "a saved script reads back otherwise");
}

void LogFile(fuzz::FuzzBytes& in) {
    snf::SnfLogList list;
    while (!in.Empty()) {
        const std::string line(in.Until('\n'));
        const auto split = snf::SplitSnfLine(line);
        if (!split) continue;
        const snf::SnfRoute* route = snf::FindSnfRoute(*split);
        if (route && route->handler == snf::SnfHandler::LogPrint)
            list.OnPrintReply(snf::RouteArguments(*split, *route), route->mode);
    }
    std::string expected;
    for (const snf::SnfLogEntry& e : list.Entries()) {
        // The limit counts characters, not bytes.
        size_t characters = 0;
        for (size_t at = 0; at < e.text.size(); ++characters) text::DecodeChar8(e.text, at);
        fuzz::Check(characters <= 1023, "a log entry beyond its limit");
        expected += snf::FormatEntry(e);
    }
    const std::string path = fuzz::ScratchPath("log.sfl");
    if (list.Save(path).kind == snf::SnfLogSaveResult::Saved)
        fuzz::Check(ReadAll(path) == expected, "the saved log differs from its entries");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::FuzzBytes in(data, size);
    fuzz::ClearScratchFolder();
    switch (in.Range(0, 2)) {
        case 0: SettingsFile(in); break;
        case 1: ScriptFile(in); break;
        default: LogFile(in); break;
    }
    return 0;
}
