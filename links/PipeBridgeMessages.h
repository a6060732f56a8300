#pragma once
// What the Bluetooth bridge manager and the program say to each other, and
// how its text is cut up: the list of pipe pairs, the lines of a control
// pipe (sockets keep no message boundaries, so every message ends with
// CR LF), and which names may stand for a pipe in the manager's folder.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The list pipe: connecting and reading is the request.
inline constexpr char kBridgeListPipe[] = "Orbyx";
inline constexpr char kBridgeNoPipes[] = "nopipes";
// The most of a list answer that is read.
inline constexpr size_t kBridgeListLimit = 511;
// Room for one control-pipe answer, its terminator included.
inline constexpr size_t kBridgeLineRoom = 512;

inline constexpr char kPipeSerialRequest[] = "$PIPE,SERIAL\r\n";
inline constexpr char kPipeNameRequest[] = "$PIPE,BLUETOOTHNAME\r\n";
inline constexpr char kPipeSerialAck[] = "$PIPE,ACK,SERIAL,";
inline constexpr char kPipeNameAck[] = "$PIPE,ACK,BLUETOOTHNAME,";
inline constexpr char kBridgeHeartbeat[] = "$KBT,HEARTBEAT";
// The answer, 20 bytes with its line end.
inline constexpr char kBridgeHeartbeatAck[] = "$KBT,ACK,HEARTBEAT\r\n";

// "$PIPE,BAUD,<speed>\r\n".
std::string PipeBaudLine(uint32_t baud);

// A pipe name is a plain name inside the manager's folder.
inline constexpr size_t kMaxPipeNameLength = 64;
enum class PipeNameFault { None, Empty, TooLong, NonAscii, BadCharacter, DotDot };
// Only [A-Za-z0-9._-], at most kMaxPipeNameLength, never "..", never "." alone.
PipeNameFault CheckPipeName(std::string_view name);
const char* DescribePipeNameFault(PipeNameFault fault);

struct PipePair {
    std::string controlPipe;
    std::string dataPipe;
};
struct RefusedPipeName {
    std::string name;
    PipeNameFault fault;
};
// One list line (without its CR LF) cut at its first colon; false when a
// side is empty.
bool SplitPipePair(std::string_view line, PipePair* pair);
// The pairs of a list answer: none when it holds "nopipes"; otherwise one
// per line ended by CR LF. Lines with an empty side are skipped; a pair with
// a name that may not stand for a pipe is skipped and its name reported.
std::vector<PipePair> ParsePipeList(std::string_view answer, std::vector<RefusedPipeName>* refused = nullptr);

// The text after prefix when line begins with it.
std::optional<std::string> AckValue(std::string_view line, std::string_view prefix);
// A serial or name from the manager holds no control characters.
bool IsCleanBridgeText(std::string_view text);
// Text from outside as a log can show it: non-printable and non-ASCII bytes
// as \xNN, cut after 80 characters.
std::string PrintableForLog(std::string_view text);

// Cuts a byte stream into CR LF lines. Text without a line end beyond limit
// bytes is dropped, so that a stream without line ends cannot grow it.
class LineFramer {
public:
    explicit LineFramer(size_t limit = 4096) : m_limit(limit) {}
    void Append(std::string_view bytes);
    // The next whole line without its CR LF.
    std::optional<std::string> TakeLine();
    size_t Pending() const { return m_buffer.size(); }
    void Clear() { m_buffer.clear(); }

private:
    size_t m_limit;
    std::string m_buffer;
};
