// The real main window on the virtual clock against a peer on a
// pseudo-terminal mapped as COM 1: link opening, pings, the log, the
// reply time-out ladder, reconnection and malformed input.
#include "recorder/app/Corvane2Dlg.h"

#include <gtest/gtest.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <deque>
#include <fstream>
#include <functional>
#include <mutex>
#include <random>
#include <thread>

#include "common/CommsLogDlg.h"
#include "language/ids.h"
#include "platform/ComPortMap.h"
#include "platform/ProfileFile.h"
#include "platform/PseudoTerminal.h"
#include "platform/StringTable.h"
#include "platform/UiQueue.h"
#include "platform/WxResources.h"
#include "recorder/app/LinkSpeedSearch.h"
#include "recorder/app/MainWindowTimers.h"
#include "tests/support/WxTestApp.h"

namespace {

using testsupport::Clock;

// The device side: answers each line the host sends (lines end at CR, the
// LF and stray bytes before '$' are dropped) and sends what it is told.
class ScriptedPeer {
public:
    using Answer = std::function<std::string(const std::string& line)>;

    explicit ScriptedPeer(Answer answer) : m_answer(std::move(answer)) {}
    ~ScriptedPeer() { Stop(); }

    // The terminal is opened first, so its path is known and the thread has something to read
    // from. The flag is cleared before the thread starts, or Run would return at once.
    bool Open() {
        if (!m_pty.Open()) return false;
        m_stop = false;
        m_thread = std::thread([this] { Run(); });
        return true;
    }
    const std::string& Path() const { return m_pty.DevicePath(); }
    // May be called again after the thread has ended, as TearDown and the destructor both do;
    // joinable is false by then.
    void Stop() {
        m_stop = true;
        if (m_thread.joinable()) m_thread.join();
    }
    // The thread must have ended before the terminal closes, because Run uses it without holding
    // the lock.
    void HangUp() {
        Stop();
        m_pty.Close();
    }
    // Only queues the bytes; the thread writes them, one entry in each round of its loop. A caller
    // that needs them written waits for SendQueueEmpty.
    void Send(std::string bytes) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_outgoing.push_back(std::move(bytes));
    }
    bool SendQueueEmpty() {
        std::lock_guard<std::mutex> lock(m_mutex);
        // An entry leaves the queue before it is written, so the queue alone would look empty
        // while a long block is still on its way. The flag covers that gap.
        return m_outgoing.empty() && !m_writing;
    }
    void SetAnswer(Answer answer) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_answer = std::move(answer);
    }
    std::vector<std::string> Lines() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_lines;
    }
    // Counts whole lines only and works on a copy, so the peer can go on receiving meanwhile.
    int Count(const std::string& line) {
        int n = 0;
        for (const auto& l : Lines()) n += l == line;
        return n;
    }
    std::string Raw() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_raw;
    }

private:
    void Run() {
        std::string pending;
        while (!m_stop) {
            std::string out;
            {
                // Takes one entry under the lock and writes it after the lock is released, so the
                // test can queue or look at lines during a long write.
                std::lock_guard<std::mutex> lock(m_mutex);
                if (!m_outgoing.empty()) {
                    out = std::move(m_outgoing.front());
                    m_outgoing.pop_front();
                    m_writing = true;
                }
            }
            if (!out.empty()) {
                m_pty.Write(out);
                std::lock_guard<std::mutex> lock(m_mutex);
                m_writing = false;
            }
            const std::string in = m_pty.Read(4096, 5, 2);
            if (in.empty()) continue;
            std::vector<std::string> replies;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_raw += in;
                for (char c : in) {
                    if (c == '\n') continue;
                    if (c != '\r') {
                        // The part without a CR is kept across reads, so a line that arrives in
                        // two pieces is still recorded as one.
                        pending.push_back(c);
                        continue;
                    }
                    // For example, "c$V2,PING" followed by CR is recorded as "$V2,PING". A line
                    // without '$' is recorded as an empty one and is still passed to the answer
                    // function.
                    const size_t start = pending.find('$');
                    const std::string line = start == std::string::npos ? std::string() : pending.substr(start);
                    pending.clear();
                    m_lines.push_back(line);
                    // Runs with the lock held, so an answer function must not call back into this
                    // peer: the mutex is not recursive.
                    if (m_answer) replies.push_back(m_answer(line));
                }
            }
            for (const auto& r : replies)
                if (!r.empty()) m_pty.Write(r);
        }
    }

    platform::PseudoTerminal m_pty;
    Answer m_answer;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    // Guards the answer function, the outgoing queue with its writing flag, the recorded lines and
    // the raw bytes, which the test and the peer's thread share.
    std::mutex m_mutex;
    std::deque<std::string> m_outgoing;
    bool m_writing = false;
    std::vector<std::string> m_lines;
    std::string m_raw;
};

// A recorder with no recordings: enough to walk the identification chain.
std::string AnswerPings(const std::string& line) {
    if (line == "$V2,PING") return "$V2,PONG,0,1,V3+\r";
    if (line == "$V2,VER") return "$V2,ACK,VER,V3 0.018,20100301,1200\r";
    // Two lines in one answer: the head of the listing, with 0 recordings, and its end mark.
    if (line == "$V2,LST") return "$V2,ACK,LST,V3-00001,0\r$V2,MSG,LST,END\r";
    if (line == "$V2,TYP") return "$V2,ACK,TYP,8000,8,1,OFF,1\r";
    if (line == "$V2,FLASH") return "$V2,ACK,FLASH,0,DC,EC\r";
    if (line == "$V2,FREE") return "$V2,ACK,FREE,1000,2000\r";
    if (line == "$V2,TIME") {
        // The real local time of the machine, not the time of the virtual clock the window runs
        // on.
        const std::time_t now = std::time(nullptr);
        std::tm t{};
        localtime_r(&now, &t);
        char buf[64];
        std::strftime(buf, sizeof buf, "$V2,ACK,TIME,%Y%m%d,%H%M%S\r", &t);
        return buf;
    }
    if (line == "$V2,VOX") return "$V2,NAK,VOX\r";
    // Unknown lines get no reply at all, since Run does not write an empty answer.
    return {};
}

class MainWindowLinkTest : public ::testing::Test {
protected:
    // The peer is opened here already because Start maps its path as COM 1, and a test may change
    // the answer function before the window exists.
    void SetUp() override {
        testsupport::FreshUserFolders();
        CCorvane2Dlg::ResetShutdownCountForTests();
        recorder::ProcessLinkSpeedSearch().Reset();
        ASSERT_TRUE(peer.Open());
    }
    // The window is closed and its events served while the peer still runs, so the link has a live
    // other end until then.
    void TearDown() override {
        if (wnd) {
            wnd->Close(true);
            testsupport::PumpEvents();
        }
        peer.Stop();
    }
    // The extra lines come last and so fall into the [Options] section. Port=1 must agree with the
    // number mapped below, and the mapping must exist before Run.
    void Start(const std::string& extraOptions = "") {
        std::ofstream(platform::ProfilePath()) << "[Options]\nPort=1\nDownloadFolder=/tmp\nDecryptFolder=/tmp\n"
                                                  "ProfileIni=\n"
                                               << extraOptions;
        platform::SetProfilePath(platform::ProfilePath());
        ASSERT_TRUE(platform::MapComPort(1, peer.Path()));
        wnd = new CCorvane2Dlg;
        ASSERT_TRUE(wnd->Run(nullptr));
        testsupport::PumpEvents();
    }
    // Serves the reader's notifications until pred holds (real time).
    bool PumpUntil(const std::function<bool()>& pred, int ms = 3000) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < end) {
            testsupport::PumpEvents(1);
            if (pred()) return true;
            platform::WaitForUiWork(10);
        }
        testsupport::PumpEvents(1);
        return pred();
    }
    // Opens the link and waits for the first PONG to be dispatched and the
    // identification chain to end.
    void OpenAndAnswer() {
        Start();
        Clock().Advance(4000, [] { testsupport::PumpEvents(1); });
        ASSERT_TRUE(wnd->IsLinkOpen());
        ASSERT_TRUE(PumpUntil([&] { return !Clock().IsTimerSet(&wnd->Link(), TimerReply); }));
        // Quiet: the chain has ended and no command waits for its delay or reply.
        const auto quiet = [&] {
            // All four must hold together: between two commands of the chain a single timer can be
            // unset for a moment although more is to come.
            return wnd->Recorder().ChainComplete() && !wnd->Recorder().VoxQueryPending() &&
                   !Clock().IsTimerSet(&wnd->Link(), TimerSendDelay) && !Clock().IsTimerSet(&wnd->Link(), TimerReply);
        };
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // Each round moves the virtual clock by 20 ms and then gives the peer about 5 ms of real
        // time. A reply time-out of 1000 ms is thus spread over 50 rounds, roughly 250 ms, so the
        // peer can answer before it runs out. The limit of ten seconds is real time.
        while (!quiet() && std::chrono::steady_clock::now() < end) {
            Clock().Advance(20, [] { testsupport::PumpEvents(1); });
            PumpUntil([&] { return false; }, 5);
        }
        ASSERT_TRUE(quiet());
    }
    // The log window shows its lines ended by LF alone.
    std::string Log() const {
        wxString text = wnd->CommsLog()->Edit()->GetValue();
        // Puts the CR back, so expected texts can be written with the same line ends as the
        // commands.
        text.Replace("\n", "\r\n");
        return text.utf8_string();
    }
    std::string Status() const {
        auto* status = dynamic_cast<wxStaticText*>(wnd->FindWindow(ids::IDC_STATUS));
        return status ? status->GetLabel().utf8_string() : std::string();
    }
    bool Logged(const std::string& text) const { return Log().find(text) != std::string::npos; }

    ScriptedPeer peer{AnswerPings};
    CCorvane2Dlg* wnd = nullptr;
};

TEST_F(MainWindowLinkTest, OpensFourSecondsAfterStartAtTheDefaultSpeedAndPings) {
    // The stored speed differs from the default on purpose: without CommsOverride it must not be
    // used, so the link opens at 115200.
    Start("Baud=2000000\n");
    // Stops 10 ms short of the four seconds, so that an opening that comes too early is noticed.
    Clock().Advance(3990, [] { testsupport::PumpEvents(1); });
    EXPECT_FALSE(wnd->IsLinkOpen());
    Clock().Advance(10, [] { testsupport::PumpEvents(1); });
    ASSERT_TRUE(wnd->IsLinkOpen());
    int baud = 0;
    wnd->Link().Link().GetBaud(&baud);
    EXPECT_EQ(baud, 115200);
    EXPECT_EQ(wnd->Link().Timeout(0), 1000);
    // The ping waits for its PONG, unless the peer has answered already.
    EXPECT_TRUE(Clock().IsTimerSet(&wnd->Link(), TimerReply) || peer.Count("$V2,PING") == 1);
    ASSERT_TRUE(PumpUntil([&] { return peer.Count("$V2,PING") == 1; }));
    // The PONG stops the reply timer; neither the ping nor the PONG is logged.
    ASSERT_TRUE(PumpUntil([&] { return !Clock().IsTimerSet(&wnd->Link(), TimerReply); }));
    EXPECT_TRUE(Logged(" " + platform::LoadResString(ids::IDS_LINK_OPENED) + " [" + platform::LoadResString(ids::IDS_COM) + "]\r\n"));
    EXPECT_FALSE(Logged("PING"));
    EXPECT_FALSE(Logged("PONG"));
}

TEST_F(MainWindowLinkTest, CommsOverrideOpensAtTheStoredSpeed) {
    Start("CommsOverride=1\nBaud=57600\n");
    Clock().Advance(4000, [] { testsupport::PumpEvents(1); });
    ASSERT_TRUE(wnd->IsLinkOpen());
    int baud = 0;
    wnd->Link().Link().GetBaud(&baud);
    EXPECT_EQ(baud, 57600);
}

TEST_F(MainWindowLinkTest, IdleSessionKeepsPingingWithoutLoggingPings) {
    OpenAndAnswer();
    // The state the identification chain leaves behind.
    wnd->Link().SetSessionEstablished(true);
    wnd->Link().ResumePolling();
    // The opening ping was the first, so counting starts at 2. Each round needs the timer set, one
    // second of virtual time and then a PONG, which arms the timer again for the next round.
    for (int i = 2; i <= 6; ++i) {
        ASSERT_TRUE(Clock().IsTimerSet(&wnd->Link(), TimerPing)) << i;
        Clock().Advance(1000, [] { testsupport::PumpEvents(1); });
        ASSERT_TRUE(PumpUntil([&] { return peer.Count("$V2,PING") >= i; })) << i;
        ASSERT_TRUE(PumpUntil([&] { return Clock().IsTimerSet(&wnd->Link(), TimerPing); })) << i;
    }
    EXPECT_FALSE(Logged("PING"));
    EXPECT_FALSE(Logged(platform::LoadResString(ids::IDS_NO_REPLY)));
}

TEST_F(MainWindowLinkTest, CommandsAndRepliesAreLoggedAndSecretsMasked) {
    OpenAndAnswer();
    ASSERT_TRUE(wnd->Link().SendCommand("$V2,VER\r\n", true));
    EXPECT_TRUE(Clock().IsTimerSet(&wnd->Link(), TimerReply));
    ASSERT_TRUE(PumpUntil([&] { return !Clock().IsTimerSet(&wnd->Link(), TimerReply); }));
    EXPECT_TRUE(Logged(">> $V2,ACK,VER,V3 0.018,20100301,1200\r\n"));
    EXPECT_TRUE(Logged("<< $V2,VER\r\n"));

    // The peer must receive the digits as they are; only the text in the log is masked.
    ASSERT_TRUE(wnd->Link().SendCommand("$V2,PIN,4711\r\n", false));
    ASSERT_TRUE(PumpUntil([&] { return peer.Count("$V2,PIN,4711") == 1; }));
    EXPECT_TRUE(Logged("<< $V2,PIN,****\r\n"));
    EXPECT_FALSE(Logged("4711"));
    wnd->Link().SendResetLine();
    ASSERT_TRUE(PumpUntil([&] { return peer.Lines().back().find(",RST") != std::string::npos; }));
    EXPECT_FALSE(Logged("RST"));

    // An embedded line end never reaches the wire and the link stays up.
    const size_t before = peer.Lines().size();
    EXPECT_FALSE(wnd->Link().SendCommand("$V2,NAME,x\r\n$V2,FMT\r\n", true));
    EXPECT_TRUE(Logged(platform::LoadResString(ids::IDS_COMMAND_REFUSED)));
    EXPECT_TRUE(wnd->IsLinkOpen());
    // The peer reads in order, so once this later ping is answered, a line sent before it would
    // already be among those recorded. Only then does the loop below prove that FMT never went
    // out.
    ASSERT_TRUE(wnd->Link().Ping(true));
    ASSERT_TRUE(PumpUntil([&] { return !Clock().IsTimerSet(&wnd->Link(), TimerReply); }));
    for (size_t i = before; i < peer.Lines().size(); ++i) EXPECT_EQ(peer.Lines()[i].find("FMT"), std::string::npos);
}

TEST_F(MainWindowLinkTest, QueuedCommandGoesAfterTheSendDelayOnceOnly) {
    OpenAndAnswer();
    // The identification chain may have asked for the version already.
    const int before = peer.Count("$V2,VER");
    EXPECT_TRUE(wnd->Link().QueueCommand("$V2,VER\r\n"));
    EXPECT_FALSE(wnd->Link().QueueCommand("$V2,VER\r\n"));
    // Queueing only arms the delay: the command is due 200 ms from now and is not sent yet.
    EXPECT_EQ(Clock().DueTime(&wnd->Link(), TimerSendDelay), Clock().NowMs() + 200);
    Clock().Advance(200);
    // Sent when the delay ran out; the timer is not set again until a reply
    // asks for the next step.
    EXPECT_FALSE(Clock().IsTimerSet(&wnd->Link(), TimerSendDelay));
    // Exactly one more than before, so the refused second call did not send the line again.
    ASSERT_TRUE(PumpUntil([&] { return peer.Count("$V2,VER") == before + 1; }));
    // A running download turns a new command away at once and leaves no delay timer behind.
    wnd->Recorder().SetDownloadRunning(true);
    EXPECT_FALSE(wnd->Link().QueueCommand("$V2,LST\r\n"));
    EXPECT_FALSE(Clock().IsTimerSet(&wnd->Link(), TimerSendDelay));
}

TEST_F(MainWindowLinkTest, UnansweredLinesClimbToTheSpeedSearch) {
    // An empty function makes the peer record lines without answering, so each reply time-out runs
    // its full length.
    peer.SetAnswer({});
    Start();
    Clock().Advance(4000, [] { testsupport::PumpEvents(1); });
    ASSERT_TRUE(wnd->IsLinkOpen());
    // Each ping must have reached the peer before the next one's purge.
    ASSERT_TRUE(PumpUntil([&] { return peer.Count("$V2,PING") == 1; }));
    // The opening ping counts as a command: logged as unanswered, pinged again.
    Clock().Advance(1000, [] { testsupport::PumpEvents(1); });
    EXPECT_TRUE(Logged(platform::LoadResString(ids::IDS_NO_REPLY) + "\r\n"));
    EXPECT_TRUE(wnd->Link().PingArmed());
    ASSERT_TRUE(PumpUntil([&] { return peer.Count("$V2,PING") == 2; }));
    // The first unanswered ping of the run: one more plain ping.
    Clock().Advance(1000, [] { testsupport::PumpEvents(1); });
    ASSERT_TRUE(PumpUntil([&] { return peer.Count("$V2,PING") == 3; }));
    EXPECT_EQ(Status(), platform::LoadResString(ids::IDS_NOT_CONNECTED));
    // Then a search step: two pings (the second one's purge may drop the
    // first from the pseudo-terminal), the status shows the search.
    Clock().Advance(1000, [] { testsupport::PumpEvents(1); });
    ASSERT_TRUE(PumpUntil([&] { return peer.Count("$V2,PING") >= 4; }));
    // One dot for the first search step, two for the next one below: the display follows the
    // search's own step count, which SetUp has put back to the start.
    EXPECT_EQ(Status(), platform::LoadResString(ids::IDS_SEARCHING_ON) + " " + platform::LoadResString(ids::IDS_COM) + ".       ");
    Clock().Advance(1000, [] { testsupport::PumpEvents(1); });
    EXPECT_EQ(Status(), platform::LoadResString(ids::IDS_SEARCHING_ON) + " " + platform::LoadResString(ids::IDS_COM) + "..      ");
    // A late answer still goes through the dispatcher and stops the timers.
    peer.SetAnswer(AnswerPings);
    // The peer answers again, but the link may already be set to another speed; a fresh ping gets
    // its PONG over the pseudo-terminal and ends the waiting.
    ASSERT_TRUE(wnd->Link().Ping(true));
    ASSERT_TRUE(PumpUntil([&] { return !Clock().IsTimerSet(&wnd->Link(), TimerReply); }));
}

TEST_F(MainWindowLinkTest, LostPeerClosesTheLinkAndReconnectsWhenItIsBack) {
    OpenAndAnswer();
    // Puts the link into an idle session with the ping timer running, so that the next ping is
    // what meets the closed terminal.
    wnd->Link().SetSessionEstablished(true);
    wnd->Link().ResumePolling();
    peer.HangUp();
    // The next ping cannot be written: reset, close, reconnect 4 s later.
    Clock().Advance(1000, [] { testsupport::PumpEvents(1); });
    ASSERT_TRUE(PumpUntil([&] { return !wnd->IsLinkOpen(); }));
    EXPECT_TRUE(Logged(platform::LoadResString(ids::IDS_SEND_FAILED) + "\r\n" + platform::LoadResString(ids::IDS_LINK_REOPENS) + "\r\n"));
    EXPECT_FALSE(wnd->Link().SessionEstablished());
    // Exactly four seconds from the virtual present: the clock has not moved since the link was
    // closed.
    EXPECT_EQ(Clock().DueTime(&wnd->Link(), TimerReconnect), Clock().NowMs() + 4000);
    EXPECT_EQ(Status(), platform::LoadResString(ids::IDS_NOT_CONNECTED));

    // While the device is away every attempt fails quietly and is re-armed.
    Clock().Advance(4000, [] { testsupport::PumpEvents(1); });
    EXPECT_FALSE(wnd->IsLinkOpen());
    EXPECT_TRUE(Clock().IsTimerSet(&wnd->Link(), TimerReconnect));

    ScriptedPeer back(AnswerPings);
    ASSERT_TRUE(back.Open());
    // The new terminal has a path of its own, so COM 1 must be mapped again before the next
    // attempt falls due.
    ASSERT_TRUE(platform::MapComPort(1, back.Path()));
    Clock().Advance(4000, [] { testsupport::PumpEvents(1); });
    ASSERT_TRUE(wnd->IsLinkOpen());
    ASSERT_TRUE(PumpUntil([&] { return back.Count("$V2,PING") == 1; }));
    ASSERT_TRUE(PumpUntil([&] { return !Clock().IsTimerSet(&wnd->Link(), TimerReply); }));
    // This peer lives only in the test, so the window is closed here, while it still exists. The
    // pointer is cleared because TearDown would otherwise close the window a second time.
    wnd->Close(true);
    testsupport::PumpEvents();
    wnd = nullptr;
    back.Stop();
}

TEST_F(MainWindowLinkTest, GarbageNeverBreaksTheReceivePath) {
    // Before a session every chunk without a recognised line is answered with 'c'.
    peer.SetAnswer({});
    Start();
    Clock().Advance(4000, [] { testsupport::PumpEvents(1); });
    ASSERT_TRUE(wnd->IsLinkOpen());
    peer.Send("\x01\x02 noise without a line end");
    ASSERT_TRUE(PumpUntil([&] { return peer.Raw().find('c') != std::string::npos; }));
    peer.SetAnswer(AnswerPings);
    // A fixed seed gives the same bytes and the same choice of lines in every run, so a failing
    // round can be repeated.
    std::mt19937 rng(424242);
    // The entry with NUL bytes needs its length of 11 written out, because a plain literal would
    // end at the first NUL, after "$V2,".
    const std::vector<std::string> malformed = {
        "$V2,ACK,COM,abc\r", "$V2,ACK,COM,-5\r",        "$V2,ACK,COM\r",      "$V2,ACK,HSP,ON\r",
        "$V2,ACK,HSP,ON,99999999\r", "$V2,PONG,,,,,,,\r", "$T2,READY,\r",       "\r\r\r\n\n",
        "$V2,MSG,LST,1,2\r",  std::string("$V2,\0PONG\0\r", 11), "$V2,ACK,VER\r", ",,,,\r",
    };
    for (int round = 0; round < 20; ++round) {
        // Twenty rounds give each of the four kinds of input five turns: random bytes, one long
        // run of a letter, NUL bytes and a malformed line.
        switch (round % 4) {
            case 0: {
                std::string bytes(200 + rng() % 2000, '\0');
                for (char& c : bytes) c = static_cast<char>(rng() % 256);
                peer.Send(bytes);
                break;
            }
            case 1:
                // 65536 bytes without a line end, far more than the line buffer may hold. The
                // letter changes with the round, 'B' in round 1 and 'F' in round 5.
                peer.Send(std::string(64 * 1024, static_cast<char>('A' + round % 26)));
                break;
            case 2:
                peer.Send(std::string(3000, '\0'));
                break;
            default:
                peer.Send(malformed[rng() % malformed.size()]);
                break;
        }
        // Waits until the whole block has been written, not merely taken from the queue. The
        // window has to keep reading for that, as a terminal holds only a limited amount.
        ASSERT_TRUE(PumpUntil([&] { return peer.SendQueueEmpty(); }, 5000)) << round;
        testsupport::PumpEvents();
        // The bound of 8192 bytes must hold after each round, so input that never ends a line
        // cannot make the buffer grow without limit.
        EXPECT_LE(wnd->Link().LineBuffer().size(), 2 * 4096u);
    }
    // Only the first 20 characters are compared, so the rest of the message does not matter here.
    EXPECT_TRUE(Logged(platform::LoadResString(ids::IDS_LINE_DROPPED).substr(0, 20)));
    ASSERT_TRUE(wnd->IsLinkOpen());
    // The number of pings so far depends on what the noise set off, so it is read here and not
    // assumed. One more ping with its PONG shows that a good line is still recognised after all
    // this.
    const int pings = peer.Count("$V2,PING");
    ASSERT_TRUE(wnd->Link().Ping(true));
    ASSERT_TRUE(PumpUntil([&] { return peer.Count("$V2,PING") == pings + 1; }));
    ASSERT_TRUE(PumpUntil([&] { return !Clock().IsTimerSet(&wnd->Link(), TimerReply); }));
}

}  // namespace
