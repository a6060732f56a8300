/*
 * Exercises CFile64 on real files, along with the helpers that join and split 64-bit values.
 * Failures take two routes: Open returns false and fills an exception object if it was given one,
 * while seeking, reading and writing throw CFileException. Most cases start from a file of exactly
 * 100 bytes, which the expected positions and read counts are based on.
 */
#include "common/File64.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "TempFolder.h"

namespace {

class File64Test : public ::testing::Test {
protected:
    TempFolder dir;

    // Creates the file when called and returns its path, so the call can stand directly in the
    // arguments of Open.
    std::string HundredBytes() { return dir.Write("hundred.bin", std::string(100, 'x')); }
};

TEST_F(File64Test, OpenMissingFileFillsTheErrorWithoutThrowing) {
    CFile64 f;
    CFileException e;
    const std::string name = dir.File("missing.bin");
    EXPECT_FALSE(f.Open(name, CFile64::genericRead, CFile64::shareRead, CFile64::openExisting, &e));
    EXPECT_EQ(e.m_cause, CFileException::fileNotFound);
    EXPECT_EQ(e.m_strFileName, name);
    EXPECT_FALSE(f.IsOpen());
    // Without an exception object a failed Open still only returns false.
    EXPECT_FALSE(f.Open(name, CFile64::genericRead, 0, CFile64::openExisting));
}

TEST_F(File64Test, CreateNewRefusesAnExistingFile) {
    CFile64 f;
    CFileException e;
    EXPECT_FALSE(f.Open(HundredBytes(), CFile64::genericWrite, 0, CFile64::createNew, &e));
    EXPECT_EQ(e.m_cause, CFileException::accessDenied);
}

// The offset is unsigned, so the flag carries the direction. The steps build on each other:
// 100-10=90, 90+5=95, then 7 from the start, where the flag makes no difference, then 7-7=0. Going
// 10 past the end to 110 is allowed.
TEST_F(File64Test, SeekFromEachOrigin) {
    CFile64 f;
    ASSERT_TRUE(f.Open(HundredBytes(), CFile64::genericRead, 0, CFile64::openExisting));
    struct Step { uint64_t offset; int origin; bool forward; uint64_t expected; };
    const Step steps[] = {
        {10, CFile64::end, false, 90}, {5, CFile64::current, true, 95}, {7, CFile64::begin, false, 7},
        {7, CFile64::current, false, 0}, {10, CFile64::end, true, 110}, {0, CFile64::end, false, 100},
    };
    for (const Step& s : steps) {
        EXPECT_EQ(f.Seek(s.offset, s.origin, s.forward), s.expected);
        EXPECT_EQ(f.GetPosition(), s.expected);
    }
    f.SeekToBegin();
    EXPECT_EQ(f.GetPosition(), 0u);
    EXPECT_EQ(f.SeekToEnd(), 100u);
}

// Both seeks would land on -1: 5-6 from the current position and 100-101 from the end. A refused
// seek must leave the position at 5.
TEST_F(File64Test, SeekBeforeTheStartThrowsBadSeek) {
    CFile64 f;
    ASSERT_TRUE(f.Open(HundredBytes(), CFile64::genericRead, 0, CFile64::openExisting));
    f.Seek(5, CFile64::begin);
    try {
        f.Seek(6, CFile64::current, false);
        FAIL() << "no exception";
    } catch (const CFileException& e) {
        EXPECT_EQ(e.m_cause, CFileException::badSeek);
    }
    EXPECT_THROW(f.Seek(101, CFile64::end, false), CFileException);
    EXPECT_EQ(f.GetPosition(), 5u);
}

TEST_F(File64Test, SetLengthLeavesThePositionAtTheNewEnd) {
    CFile64 f;
    ASSERT_TRUE(f.Open(HundredBytes(), CFile64::genericRead | CFile64::genericWrite, 0, CFile64::openExisting));
    // The position is 0 before this call, so finding it at 50 shows that SetLength moved it.
    f.SetLength(50);
    EXPECT_EQ(f.GetLength(), 50u);
    EXPECT_EQ(f.GetPosition(), 50u);
}

TEST_F(File64Test, SizesBeyondFourGigabytes) {
    CFile64 f;
    ASSERT_TRUE(f.Open(dir.File("big.bin"), CFile64::genericRead | CFile64::genericWrite, 0, CFile64::createAlways));
    // The low half comes first, so this is 0x100000010, which is 16 bytes over 4 GiB.
    const uint64_t big = MakeUInt64(0x10, 1);
    f.SetLength(big);
    EXPECT_EQ(f.GetLength(), big);
    // A low half of all ones is a position like any other.
    EXPECT_EQ(f.Seek(0xFFFFFFFFu, CFile64::begin), 0xFFFFFFFFu);
    // One byte written at 0xFFFFFFFF carries the position into the high half, which would read as
    // 0 if only 32 bits were kept.
    f.Write("z", 1);
    EXPECT_EQ(f.GetPosition(), 0x100000000u);
    f.SetLength(0);
}

// A short read is not an error: 100 bytes come back as 64, then 36, and 0 marks the end.
TEST_F(File64Test, ReadStopsAtTheEnd) {
    CFile64 f;
    ASSERT_TRUE(f.Open(HundredBytes(), CFile64::genericRead, 0, CFile64::openExisting));
    char buf[64];
    EXPECT_EQ(f.Read(buf, 64), 64u);
    EXPECT_EQ(f.Read(buf, 64), 36u);
    EXPECT_EQ(f.Read(buf, 64), 0u);
}

TEST_F(File64Test, WriteThenReadBack) {
    const std::string name = dir.File("w.bin");
    {
        CFile64 f;
        ASSERT_TRUE(f.Open(name, CFile64::genericWrite, 0, CFile64::createAlways));
        f.Write("hello", 5);
        f.Flush();
        // Close also clears the stored file name, not just the open state.
        f.Close();
        EXPECT_FALSE(f.IsOpen());
        EXPECT_TRUE(f.GetFileName().empty());
    }
    EXPECT_EQ(TempFolder::Read(name), "hello");
}

// On Linux /dev/full fails every write with "no space left", so the error can be provoked without
// filling a disk. The exception must also name the file.
TEST_F(File64Test, WriteToAFullDiskThrowsDiskFull) {
    if (!std::filesystem::exists("/dev/full"))
        GTEST_SKIP() << "no full device";
    CFile64 f;
    ASSERT_TRUE(f.Open("/dev/full", CFile64::genericWrite, 0, CFile64::openExisting));
    try {
        f.Write("data", 4);
        FAIL() << "no exception";
    } catch (const CFileException& e) {
        EXPECT_EQ(e.m_cause, CFileException::diskFull);
        EXPECT_EQ(e.m_strFileName, "/dev/full");
    }
}

// The file was never opened. Calls that need a handle to give a result throw, while Abort, Close
// and Flush do nothing, so they can be used in cleanup without checking first.
TEST_F(File64Test, ClosedFileThrowsAndAbortDoesNot) {
    CFile64 f;
    EXPECT_THROW(f.GetLength(), CFileException);
    char c;
    EXPECT_THROW(f.Read(&c, 1), CFileException);
    EXPECT_NO_THROW(f.Abort());
    EXPECT_NO_THROW(f.Close());
    EXPECT_NO_THROW(f.Flush());
}

TEST_F(File64Test, OwnerOnlyCreation) {
    const std::string name = dir.File("private.bin");
    CFile64 f;
    // The last argument is the creation mode. The process umask can only take bits away from 0600,
    // so the check holds under any umask.
    ASSERT_TRUE(f.Open(name, CFile64::genericWrite, 0, CFile64::createNew, nullptr, CFile64::attributeNormal, 0600));
    const auto perms = std::filesystem::status(name).permissions();
    EXPECT_EQ(perms & (std::filesystem::perms::group_all | std::filesystem::perms::others_all),
              std::filesystem::perms::none);
}

// The argument orders differ: MakeUInt64 takes the low half first, SplitUInt64 delivers the high
// half first. Swapping them would give values that are wrong but look plausible.
TEST(UInt64Halves, MakeAndSplit) {
    EXPECT_EQ(MakeUInt64(0x89ABCDEFu, 0x01234567u), 0x0123456789ABCDEFull);
    uint32_t high = 0, low = 0;
    SplitUInt64(0xFEDCBA9876543210ull, &high, &low);
    EXPECT_EQ(high, 0xFEDCBA98u);
    EXPECT_EQ(low, 0x76543210u);
}

}  // namespace
