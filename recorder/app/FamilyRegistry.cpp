/*
 * Keeps the recipes for the device families and turns them into the live objects of one link
 * session. Make runs each descriptor in registry order, and the lookups walk the resulting list in
 * that same order, so registration order settles which family wins a kind or a reply line.
 */
#include "recorder/app/FamilyRegistry.h"

#include <algorithm>

namespace recorder {

void FamilyRegistry::Register(FamilyDescriptor descriptor) {
    auto same = [&](const FamilyDescriptor& d) { return d.name == descriptor.name; };
    // A replacement keeps its old place, so the order of precedence stays the same.
    if (auto it = std::find_if(m_descriptors.begin(), m_descriptors.end(), same); it != m_descriptors.end())
        *it = std::move(descriptor);
    else
        m_descriptors.push_back(std::move(descriptor));
}

FamilyRegistry& Families() {
    static FamilyRegistry registry;
    return registry;
}

void FamilySet::Make(const FamilyRegistry& registry, FamilyContext& context) {
    Clear();
    // A descriptor without a maker, or a maker that returns null, adds no family.
    for (const FamilyDescriptor& d : registry.Descriptors())
        if (d.make)
            if (auto family = d.make(context)) m_families.push_back(std::move(family));
}

void FamilySet::Clear() {
    std::vector<std::unique_ptr<DeviceFamily>> leaving;
    // The swap empties the set first; the families are then destroyed last made first.
    leaving.swap(m_families);
    while (!leaving.empty()) leaving.pop_back();
}

DeviceFamily* FamilySet::ForKind(int kind) const {
    for (const auto& f : m_families)
        if (f->Serves(kind)) return f.get();
    return nullptr;
}

DeviceFamily* FamilySet::ByName(std::string_view name) const {
    for (const auto& f : m_families)
        if (f->Name() == name) return f.get();
    return nullptr;
}

KindTraits FamilySet::Traits(int kind) const {
    const DeviceFamily* f = ForKind(kind);
    return f ? f->Traits(kind) : KindTraits{};
}

void FamilySet::AddControlStates(const ControlInputs& in, ControlStates& out) const {
    for (const auto& f : m_families) f->AddControlStates(in, out);
}

std::string FamilySet::MaskForLog(std::string line) const {
    // Each family masks what the one before it returned, so the masks add up.
    for (const auto& f : m_families) line = f->MaskForLog(line);
    return line;
}

bool FamilySet::FindRoute(std::string_view line, DeviceFamily*& family, const FamilyRoute*& route) const {
    for (const auto& f : m_families)
        for (const FamilyRoute& r : f->Routes())
            if (line.find(r.text) != std::string_view::npos) {
                family = f.get();
                // Points into the family's own table, so Routes() must return a table that
                // outlives the call.
                route = &r;
                return true;
            }
    return false;
}

}  // namespace recorder
