/*
 * Exercises the owner-only folder check and the local socket pair against real files in a
 * temporary folder. A listener binds a path, a client connects to it, and Accept hands over the
 * server end, after which bytes pass both ways. The listener must be bound before Connect, and the
 * state of the socket file decides between the missing, refused and connected results. Waits
 * report why they ended: data, time, hang-up or a wake from another thread.
 */
#include "platform/LocalSocket.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <string>
#include <thread>

#include "tests/platform/TempFolder.h"

namespace {

using platform::FolderState;
using platform::LocalSocket;
using platform::LocalSocketListener;
using platform::SocketConnect;
using platform::SocketWait;
using platform_test::TempFolder;

TEST(LocalSocketTest, PrivateFolderIsMadeOwnerOnlyAndOthersAreRefused) {
    TempFolder tmp;
    const uint32_t me = platform::CurrentUserId();
    const std::string folder = tmp / "run/orbyx";
    // The last argument asks for creation: without it an absent folder is only reported, with it
    // the missing parent "run" is made as well.
    EXPECT_EQ(platform::CheckPrivateFolder(folder, me, false), FolderState::Missing);
    EXPECT_EQ(platform::CheckPrivateFolder(folder, me, true), FolderState::Created);
    struct stat st {};
    ASSERT_EQ(::lstat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(platform::CheckPrivateFolder(folder, me, false), FolderState::Private);
    // Owned by someone else, as far as the check can tell.
    EXPECT_EQ(platform::CheckPrivateFolder(folder, me + 1, false), FolderState::NotPrivate);

    // Group access alone, 0750, is enough for refusal. Passing true does not repair the mode of a
    // folder that already exists.
    ASSERT_EQ(::chmod(folder.c_str(), 0750), 0);
    EXPECT_EQ(platform::CheckPrivateFolder(folder, me, true), FolderState::NotPrivate);
    ASSERT_EQ(::chmod(folder.c_str(), 0700), 0);

    // The link leads to a folder that would pass by itself, so NotFolder shows that the link is
    // judged and not its target.
    const std::string link = tmp / "link";
    ASSERT_EQ(::symlink(folder.c_str(), link.c_str()), 0);
    EXPECT_EQ(platform::CheckPrivateFolder(link, me, true), FolderState::NotFolder);
    platform_test::WriteFile(tmp / "file", "x");
    EXPECT_EQ(platform::CheckPrivateFolder(tmp / "file", me, true), FolderState::NotFolder);
}

TEST(LocalSocketTest, ConnectTellsMissingRefusedAndTooLongApart) {
    TempFolder tmp;
    LocalSocket client;
    EXPECT_EQ(client.Connect(tmp / "absent"), SocketConnect::Missing);
    // A Unix socket address on Linux has room for 108 bytes, so the 120-character name is too long
    // whatever the temporary folder is called.
    EXPECT_EQ(client.Connect(tmp.Path() + "/" + std::string(120, 'n')), SocketConnect::TooLong);
    {
        LocalSocketListener listener;
        ASSERT_EQ(listener.Listen(tmp / "pipe"), 0);
        EXPECT_EQ(client.Connect(tmp / "pipe"), SocketConnect::Connected);
        // A stopped listener leaves its file, which refuses.
        listener.Close(false);
    }
    EXPECT_EQ(platform::InspectSocketFile(tmp / "pipe"), platform::SocketFile::Socket);
    EXPECT_EQ(client.Connect(tmp / "pipe"), SocketConnect::Refused);
    platform_test::WriteFile(tmp / "plain", "x");
    EXPECT_EQ(platform::InspectSocketFile(tmp / "plain"), platform::SocketFile::Other);
    LocalSocketListener over;
    // Listen returns 0 or an errno value. A plain file at the path is kept and gives EEXIST; only
    // a socket file gives way to the new listener.
    EXPECT_EQ(over.Listen(tmp / "plain"), EEXIST);
    // A new listener replaces the stale socket file.
    EXPECT_EQ(over.Listen(tmp / "pipe"), 0);
    EXPECT_EQ(client.Connect(tmp / "pipe"), SocketConnect::Connected);
    // Close(true) removes the socket file, where Close(false) above left it behind.
    over.Close(true);
    EXPECT_EQ(platform::InspectSocketFile(tmp / "pipe"), platform::SocketFile::Missing);
}

TEST(LocalSocketTest, BytesFlowBothWaysAndAClosedPeerReadsAsHungUp) {
    TempFolder tmp;
    LocalSocketListener listener;
    ASSERT_EQ(listener.Listen(tmp / "pipe"), 0);
    LocalSocket client, server;
    ASSERT_EQ(client.Connect(tmp / "pipe"), SocketConnect::Connected);
    ASSERT_TRUE(listener.Accept(&server));
    // One client connected, so a second Accept finds nobody and returns false instead of blocking.
    EXPECT_FALSE(listener.Accept(&server));
    EXPECT_EQ(client.PeerUid(), platform::CurrentUserId());
    EXPECT_EQ(server.PeerUid(), platform::CurrentUserId());

    char buf[64];
    EXPECT_EQ(client.WaitReadable(0), SocketWait::Timeout);
    // No data and a lost peer both read as 0 bytes; the lost flag is what tells them apart.
    EXPECT_EQ(client.Read(buf, sizeof buf).bytes, 0u);
    EXPECT_FALSE(client.Read(buf, sizeof buf).lost);
    EXPECT_EQ(server.Write("hello", 5, 100).bytes, 5u);
    EXPECT_EQ(client.WaitReadable(1000), SocketWait::Readable);
    EXPECT_EQ(client.BytesWaiting(), 5);
    // Taking 3 of the 5 bytes leaves 2 in the socket for the read after the server has closed.
    EXPECT_EQ(client.Read(buf, 3).bytes, 3u);
    EXPECT_EQ(client.Write("ok", 2, 100).bytes, 2u);

    // Bytes sent before the peer closed are read first, then the hang-up.
    server.Close();
    EXPECT_EQ(client.WaitReadable(1000), SocketWait::Readable);
    EXPECT_EQ(client.Read(buf, sizeof buf).bytes, 2u);
    EXPECT_EQ(client.WaitReadable(1000), SocketWait::HungUp);
    EXPECT_TRUE(client.Read(buf, sizeof buf).lost);
    const platform::SocketIo io = client.Write("x", 1, 100);
    EXPECT_EQ(io.bytes, 0u);
    EXPECT_TRUE(io.lost);
}

TEST(LocalSocketTest, WakeEndsAWaitFromAnotherThread) {
    TempFolder tmp;
    LocalSocketListener listener;
    ASSERT_EQ(listener.Listen(tmp / "pipe"), 0);
    LocalSocket client;
    ASSERT_EQ(client.Connect(tmp / "pipe"), SocketConnect::Connected);
    std::thread waker([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        client.Wake();
    });
    const auto start = std::chrono::steady_clock::now();
    // The wait may last 5 seconds, so ending within 2 shows that the wake ended it. The 20 ms
    // delay lets the wait normally begin first.
    EXPECT_EQ(client.WaitReadable(5000), SocketWait::Woken);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    waker.join();
    // This wake comes before its wait and must be remembered, or WaitForWake would run into its
    // timeout.
    client.Wake();
    EXPECT_EQ(client.WaitForWake(5000), SocketWait::Woken);
}

}  // namespace
