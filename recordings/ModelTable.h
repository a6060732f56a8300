#pragma once

// The recorder's model code (trailer byte 525) mapped to its device family and
// coding variant, and the device name built from them.

#include <cstdint>
#include <span>
#include <string>

#include "recordings/RecordingPage.h"

namespace recordings {

class ModelTable {
public:
    struct Row {
        uint8_t model;
        ModelType type;
        DecoderKind kind;
    };

    // The fixed rows, in model-code order.
    static std::span<const Row> Rows();

    // ModelType::Unknown for a code not in the table.
    static ModelType GetModelType(uint8_t model);
    // DecoderKind::Kind4 for a code not in the table.
    static DecoderKind GetDecoderKind(uint8_t model);
};

// The prefix of a device name ("V2-"), empty for an unknown type.
const char* ModelTypePrefix(ModelType type);
// Prefix of the code's type followed by the serial as five digits.
std::string FormatDeviceName(uint8_t model, uint16_t serial);

// Whether a kind suits a device family. A refusal carries the id of the
// message to show (0 when it is refused silently).
struct ModelSupport {
    bool supported = false;
    uint32_t messageId = 0;
};

ModelSupport CheckModelSupported(ModelType type, DecoderKind kind);
ModelSupport CheckModelSupported(uint8_t model);

// True unless the sums are right, the model is supported, the start time is
// valid and the sequence number is below 0x08000000.
bool IsPageBad(PageBytes page);

}  // namespace recordings
