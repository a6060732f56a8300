#include "links/OpenFailureNotes.h"

#include <gtest/gtest.h>

namespace {

TransportResult Failure(const std::string& advice) {
    TransportResult r;
    r.error = LinkErrorFileNotFound;
    r.advice = advice;
    return r;
}

TEST(OpenFailureNotesTest, EachCauseIsNewsOnceUntilItChangesOrTheLinkOpens) {
    OpenFailureNotes notes;
    EXPECT_TRUE(notes.IsNews(Failure("COM1: /dev/ttyUSB0 is not there.")));
    // The reconnect timer's retries say nothing new.
    for (int retry = 0; retry < 5; ++retry) EXPECT_FALSE(notes.IsNews(Failure("COM1: /dev/ttyUSB0 is not there.")));
    // Plugged in, but refused: a new cause.
    EXPECT_TRUE(notes.IsNews(Failure("COM1: you may not open /dev/ttyUSB0.")));
    EXPECT_FALSE(notes.IsNews(Failure("COM1: you may not open /dev/ttyUSB0.")));
    // A failure without advice tells nothing and forgets nothing.
    EXPECT_FALSE(notes.IsNews(Failure("")));
    EXPECT_FALSE(notes.IsNews(Failure("COM1: you may not open /dev/ttyUSB0.")));
    // Once the link was open, the same cause is news again.
    notes.LinkOpened();
    EXPECT_TRUE(notes.IsNews(Failure("COM1: you may not open /dev/ttyUSB0.")));
}

}  // namespace
