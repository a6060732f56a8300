// What the Bluetooth bridge manager sends: its list answer of pipe pairs,
// the lines of a control pipe cut by the framer in any chunking, the
// acknowledgement values and their checks.
#include <cstddef>
#include <cstdint>
#include <string>

#include "links/PipeBridgeMessages.h"
#include "tests/fuzz/FuzzBytes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::FuzzBytes in(data, size);
    const std::string list(in.Piece(kBridgeListLimit));
    std::vector<RefusedPipeName> refused;
    for (const PipePair& pair : ParsePipeList(list, &refused)) {
        // Only plain names in the manager's folder may become socket paths.
        fuzz::Check(CheckPipeName(pair.controlPipe) == PipeNameFault::None, "control pipe name not plain");
        fuzz::Check(CheckPipeName(pair.dataPipe) == PipeNameFault::None, "data pipe name not plain");
    }
    for (const RefusedPipeName& r : refused) {
        fuzz::Check(r.fault != PipeNameFault::None, "refused name without a fault");
        DescribePipeNameFault(r.fault);
    }

    const size_t limit = in.Range(1, 600);
    LineFramer framer(limit);
    while (!in.Empty()) {
        framer.Append(in.Piece(64));
        while (const auto line = framer.TakeLine()) {
            fuzz::Check(line->find("\r\n") == std::string::npos, "line holds its line end");
            for (const char* prefix : {kPipeSerialAck, kPipeNameAck, kBridgeHeartbeat}) {
                if (const auto value = AckValue(*line, prefix)) {
                    if (IsCleanBridgeText(*value))
                        for (unsigned char c : *value) fuzz::Check(c >= 0x20 && c != 0x7F, "clean text holds a control");
                }
            }
            const std::string shown = PrintableForLog(*line);
            for (unsigned char c : shown) fuzz::Check(c >= 0x20 && c < 0x7F, "log text not printable");
        }
        // What stays without a line end is what one more piece can complete.
        fuzz::Check(framer.Pending() <= limit + 64, "framer keeps text without a line end");
    }
    return 0;
}
