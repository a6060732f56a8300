// The window tests see every device family the program is built with.
#include <gtest/gtest.h>

#include "recorder/app/FamilyRegistry.h"

namespace {

class FamiliesEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        recorder::Families().Clear();
        recorder::RegisterAllFamilies(recorder::Families());
    }
};

[[maybe_unused]] auto* g_families = ::testing::AddGlobalTestEnvironment(new FamiliesEnvironment);

}  // namespace
