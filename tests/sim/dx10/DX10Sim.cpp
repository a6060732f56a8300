/*
 * Answers numbered setting lines from a map of codes to values, behind a sleep state. While the
 * module sleeps, TakeByte swallows stars until enough have come to wake it; once awake, TakeLine
 * parses a line, stores a valid value and replies. OnTick sends an echo that has fallen due and
 * ends the waking time, all by the clock that Now() reads. These overrides share the waking state
 * and take no lock themselves, while the public methods lock the recursive mutex.
 */
#include "tests/sim/dx10/DX10Sim.h"

namespace sim {
namespace {

RecorderSimConfig V3CRecorder() {
    RecorderSimConfig r;
    r.type = "V3C";
    r.firmware = "V3 0.021,20110412,1300";
    r.recorderId = "V3-00815";
    return r;
}

// Checks the half-open range from..to, which must lie within the string; an empty range passes.
bool Digits(const std::string& s, size_t from, size_t to) {
    for (size_t i = from; i < to; ++i)
        if (s[i] < '0' || s[i] > '9') return false;
    return true;
}

}  // namespace

std::map<int, std::string> DefaultDX10Values() {
    std::map<int, std::string> v = {
        {29, "30071"}, {90, "7"},  {10, "1"},  {11, "1"},   {40, "64208"}, {89, "0"},  {87, "1"},
        {85, "73915"}, {88, "1"},  {86, "28461937"},        {20, "12"},    {19, "0"},  {31, "120"},
        {70, "1"},     {32, "50"}, {33, "10"}, {75, "0"},   {72, "1"},     {76, "1"},  {74, "0"},
        {78, "0"},     {77, "3"},  {71, "1"},  {80, ""},    {81, ""},
    };
    // Fills codes 51 to 59 and 41 to 49. Code 51 gets "01705550001" and 41 gets "91011"; 53, 56
    // and 59 are empty.
    for (int n = 1; n <= 9; ++n) {
        v[50 + n] = n % 3 == 0 ? "" : "0170" + std::to_string(5550000 + n);
        v[40 + n] = std::to_string(91000 + n * 11);
    }
    return v;
}

DX10Sim::DX10Sim(DX10SimConfig config, std::function<uint64_t()> nowMs)
    : RecorderBackedSim(V3CRecorder(), std::move(nowMs)), m_config(std::move(config)) {
    // Defaults are used only for an empty map and are not merged in, so a test that sets one value
    // must list every code it needs.
    if (m_config.values.empty()) m_config.values = DefaultDX10Values();
    m_awake = !m_config.startAsleep;
    m_awakeUntil = Now() + m_config.awakeMs;
}

bool DX10Sim::IsAwake() const {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_awake;
}

std::optional<std::string> DX10Sim::Value(int code) const {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    const auto it = m_config.values.find(code);
    // No value means an unknown code; a known code without content, such as 80 by default, returns
    // an empty string.
    if (it == m_config.values.end()) return std::nullopt;
    return it->second;
}

std::vector<int> DX10Sim::Written() const {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_written;
}

void DX10Sim::SetConfig(const DX10SimConfig& config) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    // Saved before the assignment replaces them: a config without values keeps the present ones,
    // including what the host wrote. The waking state is left alone, so startAsleep has no effect
    // here.
    const auto values = m_config.values;
    m_config = config;
    if (m_config.values.empty()) m_config.values = values;
}

size_t DX10Sim::OwnLineStart(const std::string& text) const {
    // Wake-up bytes that came while it was awake stand before the line's own "*".
    const size_t star = text.find_last_of('*');
    // For "***51##" this is 2, so the line proper is "*51##".
    return star;
}

bool DX10Sim::TakeByte(char c) {
    if (c != '*' || m_awake) return false;
    NoteOwnByte(c);
    if (++m_stars < m_config.starsToWake) return true;
    m_stars = 0;
    m_awake = true;
    m_awakeUntil = Now() + m_config.awakeMs;
    m_echoDue = Now() + m_config.echoDelayMs;
    // Run at once so that an echo with a delay of 0 goes out on the waking star itself; a longer
    // delay leaves it to a later tick.
    OnTick(Now());
    return true;
}

void DX10Sim::OnTick(uint64_t nowMs) {
    if (m_echoDue && nowMs >= *m_echoDue) {
        SendRaw("*");
        m_echoDue.reset();
    }
    // The end is exclusive: woken at 1000 with awakeMs 20000, the module is asleep at 21000.
    if (m_awake && nowMs >= m_awakeUntil) m_awake = false;
}

bool DX10Sim::TakeLine(const std::string& line) {
    if (!m_awake) return true;
    // Each line that arrives while awake restarts the waking time, even one that is malformed or
    // gets no answer.
    m_awakeUntil = Now() + m_config.awakeMs;
    // "*<code>#<value>#": the value may be empty (a query).
    const size_t hash = line.find('#', 1);
    const size_t end = hash == std::string::npos ? std::string::npos : line.find('#', hash + 1);
    // The code must be one to three digits, which also keeps std::stoi below from throwing. For
    // "*20#15#" the separators are at 3 and 6.
    if (hash == std::string::npos || end == std::string::npos || hash == 1 || hash > 4 || !Digits(line, 1, hash)) {
        Reply("*DX,0,,NAK");
        return true;
    }
    const int code = std::stoi(line.substr(1, hash - 1));
    const std::string value = line.substr(hash + 1, end - hash - 1);
    if (m_config.silentCodes.count(code)) return true;
    // erase returns 1 only the first time, so it is both the test and what makes the fault happen
    // once.
    if (m_config.malformedOnceCodes.erase(code)) {
        Reply("*DX," + std::to_string(code));
        return true;
    }
    const std::string c = std::to_string(code);
    auto it = m_config.values.find(code);
    std::string status = "ACK";
    if (it == m_config.values.end()) {
        status = "NAK";
    } else if (!value.empty()) {
        if (!Digits(value, 0, value.size()) || m_config.invalidCodes.count(code)) {
            status = "INV";
        } else {
            it->second = value;
            m_written.push_back(code);
        }
    }
    // Changes only the reply; a valid value has already been stored by now.
    if (const auto o = m_config.statusOverrides.find(code); o != m_config.statusOverrides.end()) status = o->second;
    // An ACK shows the stored value, other statuses repeat what the host sent. A query answered
    // BUSY therefore has an empty value field.
    const std::string shown = status == "ACK" ? it->second : value;
    Reply("*DX," + c + "," + shown + "," + status);
    return true;
}

}  // namespace sim
