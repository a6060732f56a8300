/*
 * Looks up a recorder's model code in a small fixed table and derives its device family, decoder
 * kind, display name and a verdict on whether family and kind go together. A code missing from the
 * table gets default answers instead of an error. IsPageBad joins the verdict with checks on the
 * page itself, so a change to the table also changes which pages count as bad.
 */
#include "recordings/ModelTable.h"

#include <algorithm>
#include <cstdio>

#include "language/ids.h"

namespace recordings {

namespace {

using enum DecoderKind;
using T = ModelType;

constexpr ModelTable::Row kRows[] = {
    {4, T::V2, Kind4},     {6, T::V2, Kind6},     {31, T::V2, Carrier},  {37, T::V3, Kind5},
    {63, T::V3, Carrier},  {69, T::T2, Kind5},    {101, T::V2U, Kind5},  {102, T::V4, Kind4},
    {103, T::V4, Kind6},   {104, T::V4, Carrier}, {133, T::V3C, Kind5},  {165, T::W2P, Kind5},
    {197, T::Q1, Kind5},   {224, T::V5, Kind5},   {225, T::V5, Carrier}, {226, T::Q2, Kind5},
};

// Indexed by the numeric value of ModelType, so the entries must stay in the enum's order.
constexpr const char* kPrefixes[] = {"", "V2-", "V3-", "T2-", "V2U-", "V4-", "V3C-", "W2P-", "Q1-", "V5-", "Q2-"};

const ModelTable::Row* Find(uint8_t model)
{
    const auto* it = std::find_if(std::begin(kRows), std::end(kRows), [model](const auto& r) { return r.model == model; });
    return it == std::end(kRows) ? nullptr : it;
}

}  // namespace

std::span<const ModelTable::Row> ModelTable::Rows() { return kRows; }

ModelType ModelTable::GetModelType(uint8_t model)
{
    const Row* row = Find(model);
    return row ? row->type : ModelType::Unknown;
}

// A code without a row gets the same answer as code 4, so the kind alone cannot show that a code
// is unknown.
DecoderKind ModelTable::GetDecoderKind(uint8_t model)
{
    const Row* row = Find(model);
    return row ? row->kind : Kind4;
}

const char* ModelTypePrefix(ModelType type)
{
    const auto t = static_cast<std::size_t>(type);
    return t < std::size(kPrefixes) ? kPrefixes[t] : "";
}

std::string FormatDeviceName(uint8_t model, uint16_t serial)
{
    // Room for the five digits of the largest serial, 65535, and the terminator; serial 42 becomes
    // 00042.
    char digits[8];
    std::snprintf(digits, sizeof digits, "%05u", static_cast<unsigned>(serial));
    return std::string(ModelTypePrefix(ModelTable::GetModelType(model))) + digits;
}

// A refused kind's numeric value picks the message: up to 2 for V2 and V4, or below 5 for the
// other families, is unsupported, and anything higher is unknown.
ModelSupport CheckModelSupported(ModelType type, DecoderKind kind)
{
    const int t = static_cast<int>(type);
    const int k = static_cast<int>(kind);
    if (t < 1 || t > 10)
        return {};
    if (type == ModelType::V2 || type == ModelType::V4) {
        if (kind == Kind3 || kind == Kind4 || kind == Kind6 || kind == Carrier)
            return {true, 0};
        return {false, static_cast<uint32_t>(k <= 2 ? ids::IDS_CODING_UNSUPPORTED : ids::IDS_CODING_UNKNOWN)};
    }
    if (type == ModelType::T2) {
        if (kind == Kind5)
            return {true, 0};
        return {false, static_cast<uint32_t>(k < 5 ? ids::IDS_CODING_UNSUPPORTED : ids::IDS_CODING_UNKNOWN)};
    }
    if (kind == Kind5 || kind == Carrier)
        return {true, 0};
    return {false, static_cast<uint32_t>(k < 5 ? ids::IDS_CODING_UNSUPPORTED : ids::IDS_CODING_UNKNOWN)};
}

ModelSupport CheckModelSupported(uint8_t model)
{
    return CheckModelSupported(ModelTable::GetModelType(model), ModelTable::GetDecoderKind(model));
}

bool IsPageBad(PageBytes page)
{
    const PageTrailer t = PageTrailer::Read(page);
    const bool good = CheckPageSums(page) == 0 && CheckModelSupported(t.model).supported && t.startTime.IsValid() &&
                      t.sequence < 0x08000000u;
    return !good;
}

}  // namespace recordings
