#pragma once
// The device families the program knows. Each family registers itself once
// at start (the build lists the families: RegisterAllFamilies); the main
// window then makes every family's live part for its link session, and the
// link session asks them about lines, bytes, polling and commands.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "recorder/app/DeviceFamily.h"

class wxWindow;

namespace recorder {

class LinkSession;
class PlaybackWindow;
class RecorderWindow;

// What a family's live part is made with.
struct FamilyContext {
    LinkSession& link;
    // The main window, owner of the family's windows; null where no window
    // may be made (tests of the session alone).
    wxWindow* parent = nullptr;
    // The main window as the recorder family's window; null without one.
    RecorderWindow* recorderWindow = nullptr;
    // The main window's player; null without one.
    PlaybackWindow* playback = nullptr;
};

struct FamilyDescriptor {
    std::string name;
    std::function<std::unique_ptr<DeviceFamily>(FamilyContext&)> make;
};

class FamilyRegistry {
public:
    // Later registrations of a name replace earlier ones.
    void Register(FamilyDescriptor descriptor);
    const std::vector<FamilyDescriptor>& Descriptors() const { return m_descriptors; }
    void Clear() { m_descriptors.clear(); }

private:
    std::vector<FamilyDescriptor> m_descriptors;
};

// The program's registry.
FamilyRegistry& Families();

// Registers every family the program is built with (defined by the build).
void RegisterAllFamilies(FamilyRegistry& registry);

// The live families of one link session, in registry order.
class FamilySet {
public:
    FamilySet() = default;
    FamilySet(const FamilySet&) = delete;
    FamilySet& operator=(const FamilySet&) = delete;

    void Make(const FamilyRegistry& registry, FamilyContext& context);
    void Add(std::unique_ptr<DeviceFamily> family) { m_families.push_back(std::move(family)); }
    // The families go one by one; while they go (their windows close and
    // may ask the link session about polling) the set is already empty.
    void Clear();

    // The family serving kind; null when none does.
    DeviceFamily* ForKind(int kind) const;
    DeviceFamily* ByName(std::string_view name) const;
    // The kind's traits; the defaults when no family serves it.
    KindTraits Traits(int kind) const;
    // The states of every family's commands and controls, added to out.
    void AddControlStates(const ControlInputs& in, ControlStates& out) const;
    // The line with every family's secrets masked, for the log.
    std::string MaskForLog(std::string line) const;
    // The first row of any family's table the line holds; false when none.
    bool FindRoute(std::string_view line, DeviceFamily*& family, const FamilyRoute*& route) const;

    const std::vector<std::unique_ptr<DeviceFamily>>& All() const { return m_families; }

private:
    std::vector<std::unique_ptr<DeviceFamily>> m_families;
};

}  // namespace recorder
