/*
 * Checks in one table which set of seven periods a link gets from its code and its virtual port
 * flag. The flag matters for COM codes such as 1 and 999, which then get the long periods of code
 * 5000, but code 1000 keeps the short ones with it.
 */
#include "recorder/app/LinkTimeouts.h"

#include <gtest/gtest.h>

namespace {

using recorder::LinkTimeouts;
using recorder::LinkTimeoutsFor;

TEST(LinkTimeoutsTest, PeriodsByLinkKind) {
    const struct {
        int code;
        bool virtualCom;
        // The numbers are matched to the periods by position, so a change in their order in
        // LinkTimeouts changes what each column here means.
        LinkTimeouts expected;
    } cases[] = {
        {1, true, {4000, 4000, 4000, 7000, 200, 4000, 4000}},
        {999, true, {4000, 4000, 4000, 7000, 200, 4000, 4000}},
        {1, false, {1000, 1000, 3000, 3000, 200, 3000, 3000}},
        {300, false, {1000, 1000, 3000, 3000, 200, 3000, 3000}},
        // A PX1 code never names a virtual port.
        {8005, true, {2000, 2000, 3000, 3000, 200, 3000, 3000}},
        {8001, false, {2000, 2000, 3000, 3000, 200, 3000, 3000}},
        {8255, false, {2000, 2000, 3000, 3000, 200, 3000, 3000}},
        {3000, false, {2500, 4000, 3000, 3000, 200, 3000, 3000}},
        {5000, false, {4000, 4000, 4000, 7000, 200, 4000, 4000}},
        {1000, true, {1000, 1000, 3000, 3000, 200, 3000, 3000}},
        {2000, false, {1000, 1000, 3000, 3000, 200, 3000, 3000}},
        {4000, false, {1000, 1000, 3000, 3000, 200, 3000, 3000}},
        {0, false, {1000, 1000, 3000, 3000, 200, 3000, 3000}},
    };
    for (const auto& c : cases) EXPECT_EQ(LinkTimeoutsFor(c.code, c.virtualCom), c.expected) << c.code;
}

}  // namespace
