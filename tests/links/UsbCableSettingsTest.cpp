/*
 * Checks how text from the settings becomes USB ids, endpoints and cable addresses. The first
 * tests call the two parsers directly with tables of text. The fixture test writes a settings file
 * in a temporary folder, points the profile at it and reads the combined results back.
 */
#include "links/UsbCableSettings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "platform/ProfileFile.h"

namespace {

namespace fs = std::filesystem;
using platform::UsbId;

// Commas, semicolons and blanks separate the entries, and letter case and a 0x prefix do not
// matter. An entry is dropped unless it is exactly two hexadecimal numbers of at most 0xFFFF:
// 10000:1 fails because 0x10000 is one too large.
TEST(UsbCableSettingsTest, IdListsAreHexadecimalPairs) {
    const struct {
        const char* text;
        std::vector<UsbId> ids;
    } kCases[] = {
        {"", {}},
        {"0403:6001", {{0x0403, 0x6001}}},
        {"0403:6015, 1209:7433;0x0fbb:0x0001", {{0x0403, 0x6015}, {0x1209, 0x7433}, {0x0fbb, 0x0001}}},
        {"  0403:6001  1A86:7523 ", {{0x0403, 0x6001}, {0x1a86, 0x7523}}},
        {"0403, 12345:1, xyz:0001, 0403:", {}},
        {"0403:6001:1, 10000:1", {}},
    };
    for (const auto& c : kCases) EXPECT_EQ(ParseUsbIds(c.text), c.ids) << c.text;
}

// Bit 7 of an endpoint address marks the input direction, so 0x81 (129) is valid only for reading
// and 0x02 only for writing. Endpoint number 0 (0x80) and addresses with other bits set (0x90)
// give -1, as unreadable text does.
TEST(UsbCableSettingsTest, EndpointsMustMatchTheirDirection) {
    const struct {
        const char* text;
        bool in;
        int endpoint;
    } kCases[] = {
        {"", true, -1},    {"0x81", true, 0x81}, {"129", true, 0x81},  {"0x02", false, 0x02}, {"2", false, 2},
        {"0x81", false, -1}, {"0x02", true, -1}, {"0x80", true, -1}, {"0x90", true, -1},   {"abc", true, -1},
        {"-1", false, -1},
    };
    for (const auto& c : kCases) EXPECT_EQ(ParseEndpoint(c.text, c.in), c.endpoint) << c.text << " " << c.in;
}

class UsbCableSettingsFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("corvane-usb-settings-" + std::to_string(getpid()));
        fs::create_directories(dir);
        platform::SetProfilePath((dir / "settings.ini").string());
    }
    void TearDown() override {
        platform::SetProfilePath("");
        fs::remove_all(dir);
    }
    void Write(const std::string& text) {
        // The temporary stream is closed at the end of this statement, so the text is in the file
        // before the path is set again for the next read.
        std::ofstream(platform::ProfilePath()) << text;
        platform::SetProfilePath(platform::ProfilePath());
    }
    fs::path dir;
};

TEST_F(UsbCableSettingsFileTest, TheCablesAreFoundWhereTheSettingsSay) {
    Write("[USB Cables]\nFTDI Ids=0403:6001, 1234:abcd\n");
    // Ids from the file are added after the built-in ones. The vectors are compared in order, so a
    // changed order fails too.
    std::vector<UsbId> ftdi = DefaultFtdiIds();
    ftdi.push_back({0x1234, 0xabcd});
    EXPECT_EQ(FtdiCableIds(), ftdi);
    EXPECT_FALSE(Tether3PipeAddress().has_value());

    Write("[USB Cables]\nTether3 Ids=1209:7433\nTether3 Interface=300\nTether3 Read Endpoint=0x82\n"
          "Tether3 Write Endpoint=0x82\nTether3 Updates Page=https://updates.example/t3\n");
    const auto a = Tether3PipeAddress();
    ASSERT_TRUE(a.has_value());
    EXPECT_EQ(a->id, (UsbId{0x1209, 0x7433}));
    // 300 does not fit the range of an interface number and is limited to 255.
    EXPECT_EQ(a->interfaceNumber, 255);
    EXPECT_EQ(a->readEndpoint, 0x82);
    // 0x82 has the input bit set, so it is refused for writing, yet the rest of the address is
    // still returned.
    EXPECT_EQ(a->writeEndpoint, -1);
    EXPECT_EQ(Tether3UpdatesPage(), "https://updates.example/t3");
}

}  // namespace
