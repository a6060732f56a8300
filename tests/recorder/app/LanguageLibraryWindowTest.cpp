// The English language library holds every picture the program names.
#include <gtest/gtest.h>
#include <wx/bitmap.h>
#include <wx/icon.h>

#include "language/ids.h"
#include "platform/WxResources.h"
#include "tests/support/WxTestApp.h"

namespace {

// The ids are written out by hand, so a picture added to the library is covered only once it is
// listed here. EXPECT lets the loops run on, so one run names each id that failed.
TEST(LanguageLibraryWindowTest, EveryIconAndBitmapLoads) {
    for (int id : {ids::IDI_APPICON, ids::IDI_COMMS_LOG}) EXPECT_TRUE(platform::LoadIcon(id).IsOk()) << id;
    for (int id : {ids::IDB_PLAY, ids::IDB_PAUSE, ids::IDB_RECORD, ids::IDB_STOP, ids::IDB_PAUSE_DISABLED,
                   ids::IDB_PLAY_DISABLED, ids::IDB_RECORD_DISABLED, ids::IDB_STOP_DISABLED, ids::IDB_SPLASH})
        EXPECT_TRUE(platform::LoadBitmap(id).IsOk()) << id;
}

}  // namespace
