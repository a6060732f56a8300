#include "recorder/app/Corvane2App.h"
#include "recorder/app/FamilyRegistry.h"

namespace {
// Every device family the program is built with registers before the
// application starts.
const bool g_familiesRegistered = [] {
    recorder::RegisterAllFamilies(recorder::Families());
    return true;
}();
}  // namespace

wxIMPLEMENT_APP(CCorvane2App);
