// Event records of the Q-series units: the calendar of the unit's seconds,
// the event line, the record decoder with its joins, caps and bad input,
// the download's ranges and its ring order, and the export file.
#include "integrations/qseries/QSeriesEvents.h"

#include <gtest/gtest.h>

#include <clocale>
#include <filesystem>
#include <string>
#include <vector>

#include "common/StdioFile.h"
#include "integrations/qseries/QSeriesEventDownload.h"
#include "tests/sim/qseries/QSeriesSim.h"

namespace {

using namespace qseries;

// Event lines begin with a formatted date and are compared character by character here, so LC_TIME
// is fixed to "C". The locale belongs to the whole process, which is why the previous one has to
// be put back for the tests that follow.
class TimeLocaleC : public ::testing::Test {
protected:
    void SetUp() override {
        // A null locale asks for the current name without changing anything. The returned pointer
        // may be overwritten by the next setlocale call, so the name is copied into a string
        // before the switch.
        m_saved = std::setlocale(LC_TIME, nullptr);
        std::setlocale(LC_TIME, "C");
    }
    void TearDown() override { std::setlocale(LC_TIME, m_saved.c_str()); }

private:
    std::string m_saved;
};

using QSeriesEventLineTest = TimeLocaleC;

QSeriesEventRecord Record(const std::string& line) { return RecordFromLine(line); }

// One decoder takes the lines in order, so a start record can be joined with continuations from
// later lines. Nothing is called after the last line: an event still waiting for a continuation
// then is not in the result.
std::vector<QSeriesEvent> DecodeAll(const std::vector<std::string>& lines) {
    CDownloadDataQ1Events decoder;
    std::vector<QSeriesEvent> out;
    for (const std::string& line : lines) decoder.Decode(Record(line), out);
    return out;
}

// Gives the hexadecimal lines in which the simulated unit stores one event. The first record holds
// 18 characters of text and a continuation 24, so 30 characters make two lines and 66 make three.
std::vector<std::string> Encode(uint32_t seconds, uint16_t id, const std::string& text) {
    return sim::QSeriesSim::EncodeEvent({seconds, id, text});
}

// Seconds count from 1 January 2000, and years is the offset from 2000. January has 31 days and
// February 2000 has 29, so day 59, counted from zero, is 29 February. The largest 32-bit value is
// 49710 days and 23295 seconds, and 23295 = 6 * 3600 + 28 * 60 + 15.
TEST(QSeriesEventTimeTest, CalendarOfTheUnitsSeconds) {
    struct Case { uint32_t seconds; int years, month, day, hour, minute, second; };
    // The unsigned type matters for the products below: 36583 days are 3160771200 seconds, which
    // is more than a signed 32-bit int can hold.
    const uint32_t day = 86400;
    const Case cases[] = {
        {0, 0, 1, 1, 0, 0, 0},
        {day, 0, 1, 2, 0, 0, 0},
        {59 * day, 0, 2, 29, 0, 0, 0},
        {60 * day - 1, 0, 2, 29, 23, 59, 59},
        {366 * day, 1, 1, 1, 0, 0, 0},
        {(366 + 365 + 365 + 365) * day + 59 * day, 4, 2, 29, 0, 0, 0},
        // 2100 is no leap year: the day after 28 February is 1 March.
        {36583u * day, 100, 2, 28, 0, 0, 0},
        {36584u * day, 100, 3, 1, 0, 0, 0},
        {4294967295u, 136, 2, 7, 6, 28, 15},
    };
    for (const Case& c : cases) {
        const EventTimeParts p = SecondsToDateTime(c.seconds);
        EXPECT_EQ(p.years, c.years) << c.seconds;
        EXPECT_EQ(p.month, c.month) << c.seconds;
        EXPECT_EQ(p.day, c.day) << c.seconds;
        EXPECT_EQ(p.hour, c.hour) << c.seconds;
        EXPECT_EQ(p.minute, c.minute) << c.seconds;
        EXPECT_EQ(p.second, c.second) << c.seconds;
    }
}

// The id is padded with zeros to three digits but not cut, so 7 prints as 007 and 65535 in full.
// An empty text still gives a complete line. DecodeLine reaches the same result in one call and
// ignores blanks around the record.
TEST_F(QSeriesEventLineTest, OneRecordGivesOneLine) {
    const std::vector<QSeriesEvent> events = DecodeAll(Encode(86400, 7, "ALARM"));
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0], (QSeriesEvent{86400, 7, "ALARM"}));
    EXPECT_EQ(FormatEventLine(events[0]), "[01/02/00,00:00:00: ID: 007 Data: ALARM]\r\n");
    EXPECT_EQ(FormatEventLine({0, 65535, ""}), "[01/01/00,00:00:00: ID: 65535 Data: ]\r\n");
    CDownloadDataQ1Events decoder;
    EXPECT_EQ(decoder.DecodeLine(" " + Encode(86400, 7, "ALARM")[0] + " "),
              "[01/02/00,00:00:00: ID: 007 Data: ALARM]\r\n");
}

// The 66 characters split into 18 + 24 + 24. DecodeLine returns an empty string while a
// continuation is still due, so a caller can't take "" as a sign of a bad record; IsEventPending
// tells that an event is waiting.
TEST(QSeriesEventDecoderTest, StartAndTwoContinuationsJoin) {
    const std::string text = std::string(18, 'a') + std::string(24, 'b') + std::string(24, 'c');
    const std::vector<std::string> lines = Encode(1000, 42, text);
    ASSERT_EQ(lines.size(), 3u);
    CDownloadDataQ1Events decoder;
    EXPECT_EQ(decoder.DecodeLine(lines[0]), "");
    EXPECT_EQ(decoder.DecodeLine(lines[1]), "");
    EXPECT_TRUE(decoder.IsEventPending());
    // DecodeAll uses a decoder of its own, so the event left waiting in the one above has no
    // influence on this result.
    const std::vector<QSeriesEvent> events = DecodeAll(lines);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].text.size(), 66u);
    EXPECT_EQ(events[0].text, text);
    EXPECT_EQ(events[0].id, 42);
}

TEST(QSeriesEventDecoderTest, ZeroBytesCutEachPart) {
    // Start text "SHORT" (zero after it), then a continuation with "MORE" and zeros.
    std::vector<std::string> lines = Encode(5, 1, std::string(18, 'x') + "MORE");
    QSeriesEventRecord start = Record(lines[0]);
    // Bytes 11 to 28 are the 18 text bytes of a start record. The rest stays as encoded for a
    // two-record event, so the decoder still waits for the continuation although this text now
    // ends after five characters.
    std::fill(start.begin() + 11, start.begin() + 29, 0);
    std::copy_n("SHORT", 5, start.begin() + 11);
    CDownloadDataQ1Events decoder;
    std::vector<QSeriesEvent> out;
    decoder.Decode(start, out);
    decoder.Decode(Record(lines[1]), out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].text, "SHORTMORE");
}

// Index 1 of a two-record event is its continuation. Without a start before it there is no time or
// id to attach the text to, so it is dropped, however often it is repeated.
TEST(QSeriesEventDecoderTest, OrphanContinuationsAndOtherTypesGiveNothing) {
    const std::vector<std::string> two = Encode(5, 1, std::string(30, 'x'));
    EXPECT_TRUE(DecodeAll({two[1]}).empty());
    EXPECT_TRUE(DecodeAll({two[1], two[1], two[1]}).empty());
    EXPECT_TRUE(DecodeAll({std::string(64, '0')}).empty());
    // Characters that are not hexadecimal read as zero bytes, so the type byte is 0 here, just as
    // in the line of zeros above, and the record is ignored.
    EXPECT_TRUE(DecodeAll({"not hexadecimal at all, not a record of any kind at all....."}).empty());
    EXPECT_EQ(DecodeAll({"02"}).size(), 1u);  // a short start record: an event without text
    EXPECT_TRUE(DecodeAll({""}).empty());
    // The upper bits of the type byte are not part of the type.
    QSeriesEventRecord r = Record(Encode(5, 9, "X")[0]);
    // 0xF2 has the same low four bits as the short start record "02" above, so it has to be taken
    // as a start too.
    r[0] = 0xF2;
    std::vector<QSeriesEvent> out;
    CDownloadDataQ1Events decoder;
    decoder.Decode(r, out);
    EXPECT_EQ(out.size(), 1u);
}

// The first event has 30 characters, but its continuation with the last 12 is missing. The second
// start closes it with the 18 that came, so this one Decode call appends two events. That is why
// Decode fills a vector and does not return a single event.
TEST(QSeriesEventDecoderTest, StartWhileAnEventWaitsFinishesItWithItsText) {
    const std::vector<std::string> first = Encode(10, 1, std::string(30, 'a'));
    const std::vector<std::string> second = Encode(20, 2, "B");
    const std::vector<QSeriesEvent> events = DecodeAll({first[0], second[0]});
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0], (QSeriesEvent{10, 1, std::string(18, 'a')}));
    EXPECT_EQ(events[1], (QSeriesEvent{20, 2, "B"}));
}

// The text is 18 + 400 * 24 = 9618 characters long. It is cut to exactly kMaxEventText, and the
// continuations beyond the cap are swallowed with their event: they neither lengthen it nor show
// up as further events.
TEST(QSeriesEventDecoderTest, FourHundredContinuationsStopAtTheCap) {
    const std::vector<std::string> lines = Encode(1, 3, std::string(18 + 400 * 24, 'z'));
    ASSERT_EQ(lines.size(), 401u);
    const std::vector<QSeriesEvent> events = DecodeAll(lines);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].text.size(), kMaxEventText);
}

TEST(QSeriesEventDecoderTest, TextIsWindows1252AndControlsAreReplaced) {
    // Byte 80 becomes the euro sign, E9 an e with acute accent and 9F a Y with diaeresis, in two
    // or three UTF-8 bytes. CR, LF and backspace each become U+FFFD (EF BF BD); a line break left
    // in the text would split the event line, which itself ends with CR LF.
    const std::vector<QSeriesEvent> events = DecodeAll(Encode(1, 3, "\x80 caf\xE9 \x9F\r\n\x08x"));
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].text, "\xE2\x82\xAC caf\xC3\xA9 \xC5\xB8\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBDx");
}

TEST(QSeriesEventDecoderTest, RecordLinesReadAsTheirBytes) {
    // The first eight digits decide, in either case and after leading blanks, and what follows
    // them is not looked at. Seven digits are too few, and a single E among the eight makes the
    // slot count as used.
    EXPECT_TRUE(IsEmptySlotLine("FFFFFFFF00"));
    EXPECT_TRUE(IsEmptySlotLine(" ffffffff"));
    EXPECT_FALSE(IsEmptySlotLine("FFFFFFF"));
    EXPECT_FALSE(IsEmptySlotLine("FFFFFFFE"));
    // The line is read in pairs: "0a" gives 0x0A, while "ZZ" and the lone "1" give zero. A damaged
    // pair therefore costs its own byte and does not shift the ones after it.
    const QSeriesEventRecord r = RecordFromLine("0aZZ1");
    EXPECT_EQ(r[0], 0x0A);
    EXPECT_EQ(r[1], 0);  // not hexadecimal
    EXPECT_EQ(r[2], 0);  // only half a byte
}

TEST_F(QSeriesEventLineTest, ExportWritesTheEventLines) {
    const std::string path = (std::filesystem::temp_directory_path() / "corvane2-qseries-export.txt").string();
    // 90000 seconds are one day and 3600 seconds, hence 01:00:00 on 2 January in the second line.
    // Its id has four digits and its text is UTF-8 already, so both must reach the file unchanged.
    const std::vector<QSeriesEvent> events = {{86400, 7, "ALARM"}, {90000, 1234, "caf\xC3\xA9"}};
    std::string why;
    ASSERT_TRUE(WriteEventExport(path, events, &why)) << why;
    CStdioFile file;
    ASSERT_TRUE(file.Open(path, CStdioFile::modeRead | CStdioFile::typeText));
    std::vector<std::string> lines;
    for (std::string line; file.ReadString(line);) lines.push_back(line);
    EXPECT_EQ(lines, (std::vector<std::string>{"[01/02/00,00:00:00: ID: 007 Data: ALARM]",
                                               "[01/02/00,01:00:00: ID: 1234 Data: caf\xC3\xA9]"}));
    std::filesystem::remove(path);
    // The folder does not exist, so the file cannot be created. The export has to report that
    // through its result and leave a reason in why for the user.
    EXPECT_FALSE(WriteEventExport("/nonexistent-folder/x.txt", events, &why));
    EXPECT_FALSE(why.empty());
}

// The download on a scripted link: what it asks and when it ends.
class DownloadHost : public EventDownloadHost {
public:
    // The last two characters are the line end. They are cut off here so that the tests can
    // compare the plain command.
    void SendEventCommand(const std::string& line) override { sent.push_back(line.substr(0, line.size() - 2)); }
    void SetReplyEchoSuppressed(bool on) override { echoOff = on; }
    void ArmSilenceTimer() override { silenceArmed = true; }
    void KillSilenceTimer() override { silenceArmed = false; }
    void LogEventText(const std::string& utf8) override { log.push_back(utf8); }
    void OnBadEventIndex(const std::string& field) override { badIndex.push_back(field); }
    // The list is copied so that a test can still look at it after the download has ended. The
    // count shows whether a download reported its end more than once.
    void OnEventsDownloaded(const std::vector<QSeriesEvent>& e) override {
        ++finished;
        events = e;
    }
    std::vector<std::string> sent, log, badIndex;
    std::vector<QSeriesEvent> events;
    // No timer runs behind silenceArmed. It records what the download last asked for, and a test
    // calls OnSilence itself when the time is to be up.
    bool echoOff = false, silenceArmed = false;
    int finished = 0;
};

// Newest slot 41 means that slots 0 to 41 are asked for first, which is 42 records, and then the
// remaining 1000 - 42 = 958 from slot 42 on. Echo is off between the acknowledged count and END,
// the time in which records arrive.
TEST(QSeriesEventDownloadTest, TwoRangesAroundTheNewestSlot) {
    DownloadHost host;
    QSeriesEventDownload d(host);
    d.RequestIndex();
    d.OnAck("IDX", "41");
    d.OnAck("RNG", "42");
    EXPECT_TRUE(host.echoOff);
    EXPECT_TRUE(d.IsReceiving());
    d.OnAck("RNG", "END");
    EXPECT_FALSE(host.echoOff);
    d.OnAck("RNG", "958");
    d.OnAck("RNG", "END");
    EXPECT_EQ(host.sent, (std::vector<std::string>{"$KQC,,DNL,EVT,IDX", "$KQC,,DNL,EVT,RNG,0,42",
                                                   "$KQC,,DNL,EVT,RNG,42,958"}));
    EXPECT_EQ(host.finished, 1);
    EXPECT_FALSE(d.IsRunning());

    // With slot 999 as the newest the first range covers the whole ring, and the second becomes
    // start 1000 with count 0. It is still sent, and the acknowledged count 0 ends the download
    // without an END.
    DownloadHost last;
    QSeriesEventDownload full(last);
    full.RequestIndex();
    full.OnAck("IDX", "999");
    full.OnAck("RNG", "1000");
    full.OnAck("RNG", "END");
    EXPECT_EQ(last.sent.back(), "$KQC,,DNL,EVT,RNG,1000,0");
    full.OnAck("RNG", "0");
    EXPECT_EQ(last.finished, 1);
    EXPECT_FALSE(last.echoOff);
}

// Valid slots are 0 to 999, so 1000 is the first one outside. The twenty-digit number does not fit
// a signed 64-bit integer either. The one line sent is the index request itself;
// OnEventsDownloaded is not called, so the host hears of the failure through OnBadEventIndex.
TEST(QSeriesEventDownloadTest, IndexOutsideTheRingAsksNothing) {
    for (const char* bad : {"1000", "1500", "-1", "abc", "", "12345678901234567890"}) {
        DownloadHost host;
        QSeriesEventDownload d(host);
        d.RequestIndex();
        d.OnAck("IDX", bad);
        EXPECT_EQ(host.sent.size(), 1u) << bad;
        EXPECT_EQ(host.badIndex, std::vector<std::string>{bad});
        EXPECT_FALSE(d.IsRunning());
        EXPECT_EQ(host.finished, 0);
    }
}

TEST(QSeriesEventDownloadTest, EmptySlotEndsTheWholeDownload) {
    DownloadHost host;
    QSeriesEventDownload d(host);
    d.RequestIndex();
    d.OnAck("IDX", "41");
    d.OnAck("RNG", "42");
    for (const std::string& line : Encode(100, 5, "FIRST")) d.OnRecordLine(line);
    // A slot of F digits has not been written yet, so the log has not gone round the ring and the
    // second range could hold nothing older. The range 0,0 tells the unit to stop sending.
    d.OnRecordLine(std::string(64, 'F'));
    EXPECT_EQ(host.sent.back(), "$KQC,,DNL,EVT,RNG,0,0");
    EXPECT_FALSE(host.echoOff);
    EXPECT_FALSE(host.silenceArmed);
    // These answers still arrive after the stop. Neither may start the range from slot 42 or
    // report the end a second time.
    d.OnAck("RNG", "0");
    d.OnAck("RNG", "END");
    EXPECT_EQ(host.sent.size(), 3u);  // no second range
    EXPECT_EQ(host.finished, 1);
    ASSERT_EQ(host.events.size(), 1u);
    EXPECT_EQ(host.events[0].text, "FIRST");
    EXPECT_EQ(host.log.size(), 1u);
}

TEST(QSeriesEventDownloadTest, SilenceEndsItWithWhatCame) {
    DownloadHost host;
    QSeriesEventDownload d(host);
    d.RequestIndex();
    // Slot 3 as the newest makes the first range four records long. One record comes and then
    // silence, so the second range, 996 records from slot 4, must not be asked for even when a
    // late END arrives.
    d.OnAck("IDX", "3");
    d.OnAck("RNG", "4");
    for (const std::string& line : Encode(100, 5, "KEPT")) d.OnRecordLine(line);
    d.OnSilence();
    EXPECT_FALSE(host.echoOff);
    EXPECT_FALSE(d.IsRunning());
    ASSERT_EQ(host.events.size(), 1u);
    // Lines after the end are not records of this download.
    d.OnRecordLine(Encode(200, 6, "LATE")[0]);
    d.OnAck("RNG", "END");
    EXPECT_EQ(host.finished, 1);
    EXPECT_EQ(host.sent.size(), 2u);
}

TEST(QSeriesEventDownloadTest, RecordsAreDecodedOldestSlotFirst) {
    // Newest slot 1: slots 2.. hold the older events, an event runs from slot 999 into slot 0.
    DownloadHost host;
    QSeriesEventDownload d(host);
    d.RequestIndex();
    d.OnAck("IDX", "1");
    const std::vector<std::string> wrapping = Encode(500, 50, std::string(30, 'w'));  // slots 999, 0
    const std::vector<std::string> newest = Encode(600, 60, "NEW");                  // slot 1
    const std::vector<std::string> oldest = Encode(100, 10, "OLD");                  // slot 2
    d.OnAck("RNG", "2");
    // This continuation arrives before its start, which sits in the last slot of the second range.
    // Decoded on arrival it would be dropped as an orphan, so the records have to be kept until
    // both ranges are in.
    d.OnRecordLine(wrapping[1]);
    d.OnRecordLine(newest[0]);
    d.OnAck("RNG", "END");
    EXPECT_EQ(host.sent.back(), "$KQC,,DNL,EVT,RNG,2,998");
    d.OnAck("RNG", "998");
    d.OnRecordLine(oldest[0]);
    // Slots 3 to 998 give 996 events. With the oldest, the wrapping one and the newest that makes
    // 999, so the wrapping event is at index 997 and the newest at 998.
    for (int slot = 3; slot < 999; ++slot) d.OnRecordLine(Encode(200 + slot, 1, "MID")[0]);
    d.OnRecordLine(wrapping[0]);
    d.OnAck("RNG", "END");
    ASSERT_EQ(host.events.size(), 999u);
    EXPECT_EQ(host.events.front(), (QSeriesEvent{100, 10, "OLD"}));
    EXPECT_EQ(host.events[997], (QSeriesEvent{500, 50, std::string(30, 'w')}));
    EXPECT_EQ(host.events.back(), (QSeriesEvent{600, 60, "NEW"}));
}

}  // namespace
