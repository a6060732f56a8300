/*
 * Holds the rules behind the numeric edit and its slider, with no window involved. SmartEditModel
 * works in one of two modes, chosen by SetIntRange or SetRealRange: in integer mode slider
 * positions are the values themselves, in real mode they run from 0 to kRealSliderScale and are
 * mapped onto the real range. FromText leads from text to slider position, FromSlider from
 * position to text, and both keep m_lastPos so that a repeated position causes no rewrite.
 * LinkSliderModel turns scroll events into positions.
 */
#include "controls/SmartEditModel.h"

#include <charconv>
#include <clocale>
#include <cmath>
#include <limits>

#include "platform/Format.h"
#include "platform/StringTable.h"

// Returns a set of class bits to be matched against a mask. The mask 0x04 shares a bit with digits
// (0x55), the point (0x04) and E (0x46), but not with the minus sign (0x10), which is why the
// range setters use 0x14 or 0x11 when the minimum is negative. E must be tested before the A to F
// range, which lacks the 0x04 bit.
uint16_t SmartEditClassesOf(wchar_t ch) {
    if (ch >= 0 && ch < 0x20)
        return SmartAllClasses;
    if (ch >= L'0' && ch <= L'9')
        return 0x55;
    if (ch == L'E' || ch == L'e')
        return 0x46;
    if (ch == L'X' || ch == L'x' || (ch >= L'A' && ch <= L'F') || (ch >= L'a' && ch <= L'f'))
        return 0x42;
    if ((ch >= L'A' && ch <= L'Z') || (ch >= L'a' && ch <= L'z'))
        return 0x02;
    if (ch == L'-')
        return 0x10;
    if (ch == L'.')
        return 0x04;
    if (ch == L'_')
        return 0x28;
    return 0x08;
}

namespace {

bool IsDigitW(wchar_t c) { return c >= L'0' && c <= L'9'; }

bool IsSpaceW(wchar_t c) { return c == L' ' || (c >= L'\t' && c <= L'\r'); }

// The number at the start of the text, as the classic C library reads it
// (white space, sign, digits): 0 when there is none; out-of-range values
// stick at the ends of int.
int LeadingInt(const std::wstring& text) {
    size_t i = 0;
    while (i < text.size() && IsSpaceW(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == L'+' || text[i] == L'-'))
        negative = text[i++] == L'-';
    long long value = 0;
    for (; i < text.size() && IsDigitW(text[i]); ++i) {
        value = value * 10 + (text[i] - L'0');
        // The cap sits one above INT_MAX so that "-2147483648" still reaches INT_MIN after the
        // negation; the positive case is cut to INT_MAX below. Capping inside the loop also keeps
        // long digit strings from overflowing value.
        if (value > static_cast<long long>(INT_MAX) + 1)
            value = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative)
        value = -value;
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

// The same for a real number with '.' as its point, whatever the locale.
double LeadingReal(const std::wstring& text) {
    size_t i = 0;
    while (i < text.size() && IsSpaceW(text[i]))
        ++i;
    std::string ascii;
    if (i < text.size() && (text[i] == L'+' || text[i] == L'-')) {
        // Only a minus is copied, because std::from_chars does not accept a leading plus.
        if (text[i] == L'-')
            ascii += '-';
        ++i;
    }
    bool digits = false;
    for (; i < text.size() && IsDigitW(text[i]); ++i, digits = true)
        ascii += static_cast<char>(text[i]);
    if (i < text.size() && text[i] == L'.') {
        ascii += '.';
        for (++i; i < text.size() && IsDigitW(text[i]); ++i, digits = true)
            ascii += static_cast<char>(text[i]);
    }
    // A lone sign or point counts as no number.
    if (!digits)
        return 0.0;
    if (i < text.size() && (text[i] == L'e' || text[i] == L'E')) {
        size_t j = i + 1;
        std::string exponent = "e";
        if (j < text.size() && (text[j] == L'+' || text[j] == L'-'))
            exponent += static_cast<char>(text[j++]);
        // The exponent joins the number only if it has a digit, so the unfinished "1e" and "1e-"
        // both read as 1.
        if (j < text.size() && IsDigitW(text[j])) {
            for (; j < text.size() && IsDigitW(text[j]); ++j)
                exponent += static_cast<char>(text[j]);
            ascii += exponent;
        }
    }
    double value = 0.0;
    const auto [end, ec] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
    (void)end;
    if (ec == std::errc::result_out_of_range)
        return ascii[0] == '-' ? -std::numeric_limits<double>::max() : std::numeric_limits<double>::max();
    return ec == std::errc() ? value : 0.0;
}

std::wstring Widen(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }

// printf follows the C locale's decimal point; the edit always shows '.'.
void ClassicPoint(std::string& text) {
    const lconv* lc = std::localeconv();
    const std::string point = lc && lc->decimal_point ? lc->decimal_point : ".";
    if (point.empty() || point == ".")
        return;
    for (size_t at = text.find(point); at != std::string::npos; at = text.find(point, at + 1))
        text.replace(at, point.size(), ".");
}

template <typename T>
T ClampTo(T value, T min, T max, bool& clamped) {
    clamped = value < min || value > max;
    return value < min ? min : (value > max ? max : value);
}

// Accepts a format only if it has a single conversion whose letter is in the list. A printf
// conversion that does not fit its argument is undefined behaviour, so the callers fall back to a
// plain format otherwise.
bool IsFormatOf(const std::string& format, const char* letters) {
    const std::string conversions = platform::FormatConversions(format);
    if (conversions.size() != 2 || conversions[0] != '%')
        return false;
    for (const char* l = letters; *l; ++l)
        if (conversions[1] == *l)
            return true;
    return false;
}

}  // namespace

bool SmartEditModel::SetIntRange(int min, int max, int pageSteps) {
    m_realMode = false;
    m_min = min;
    m_max = max;
    m_pageSteps = pageSteps;
    m_format = "%d";
    m_mask = min < 0 ? 0x11 : 0x01;
    // The subtraction is done in long long because a range from INT_MIN to INT_MAX does not fit in
    // int; the result is then capped.
    m_range = static_cast<int>(std::min<long long>(INT_MAX, static_cast<long long>(max) - min));
    return true;
}

bool SmartEditModel::SetRealRange(double min, double max, int pageSteps, std::string format) {
    m_realMode = true;
    m_realMin = min;
    m_realMax = max;
    m_span = max - min;
    // The slider always gets this integer scale; the real limits stay in m_realMin and m_realMax.
    m_min = 0;
    m_max = kRealSliderScale;
    m_range = kRealSliderScale;
    m_pageSteps = pageSteps;
    m_format = std::move(format);
    m_mask = min < 0 ? 0x14 : 0x04;
    return true;
}

SmartEditModel::SliderSetup SmartEditModel::GetSliderSetup() const {
    SliderSetup s;
    s.min = m_min;
    s.max = m_max;
    // Zero or negative page steps count as one. A range of 255 with 10 steps gives pages of 25,
    // and a range of 5 with 10 steps gives 1 rather than 0.
    const int steps = m_pageSteps > 0 ? m_pageSteps : 1;
    s.pageSize = std::max(1, m_range / steps);
    return s;
}

std::wstring SmartEditModel::FormatInt(int value) const {
    const std::string& format = IsFormatOf(m_format, "di") ? m_format : std::string("%d");
    std::string text = platform::StrPrintf(format.c_str(), value);
    if (text.size() > kMaxTextLength)
        text.resize(kMaxTextLength);
    return Widen(text);
}

std::wstring SmartEditModel::FormatReal(double value) const {
    const std::string& format = IsFormatOf(m_format, "feEgGaA") ? m_format : std::string("%g");
    std::string text = platform::StrPrintf(format.c_str(), value);
    ClassicPoint(text);
    if (text.size() > kMaxTextLength)
        text.resize(kMaxTextLength);
    return Widen(text);
}

// Refuses, rather than clamps, a value outside the range or a call in real mode; both limits are
// allowed.
std::optional<std::wstring> SmartEditModel::IntValueText(int value) const {
    if (m_realMode || value < m_min || value > m_max)
        return std::nullopt;
    return FormatInt(value);
}

std::optional<std::wstring> SmartEditModel::RealValueText(double value) const {
    if (!m_realMode || value < m_realMin || value > m_realMax)
        return std::nullopt;
    return FormatReal(value);
}

std::optional<std::wstring> SmartEditModel::FromSlider(int pos) {
    // An unchanged position returns nothing, so the text the user typed is not replaced by the
    // coarser value of the slider step.
    if (pos == m_lastPos)
        return std::nullopt;
    m_lastPos = pos;
    if (m_realMode) {
        // For a range of -1 to 1, the middle of the scale gives 0.5 * 2 - 1 = 0.
        m_current = static_cast<double>(pos) * m_span / m_range + m_realMin;
        return FormatReal(m_current);
    }
    return Widen(platform::StrPrintf("%d", pos));
}

int SmartEditModel::SliderPosForReal(double value) const {
    // An empty range would divide by zero below.
    if (m_span == 0.0)
        return 0;
    return static_cast<int>(std::trunc((value - m_realMin) * m_range / m_span));
}

// Checks form, not completeness: empty text, "-" and, in real mode, "1e-" pass, so that a number
// can be typed step by step. "1-2" fails although each of its characters may be allowed.
bool SmartEditModel::IsNumberShaped(const std::wstring& text) const {
    for (wchar_t c : text)
        if (!AcceptsChar(c))
            return false;
    size_t i = 0;
    if (i < text.size() && text[i] == L'-')
        ++i;
    while (i < text.size() && IsDigitW(text[i]))
        ++i;
    if (!m_realMode)
        return i == text.size();
    if (i < text.size() && text[i] == L'.') {
        ++i;
        while (i < text.size() && IsDigitW(text[i]))
            ++i;
    }
    if (i < text.size() && (text[i] == L'e' || text[i] == L'E')) {
        ++i;
        if (i < text.size() && text[i] == L'-')
            ++i;
        while (i < text.size() && IsDigitW(text[i]))
            ++i;
    }
    return i == text.size();
}

// In the integer range 0 to 100, "250" is clamped: the slider goes to 100 and the text becomes
// "100". "12-3" is in range as 12 but misshapen, so it is rewritten as "12". Both count as bad
// input. A well-formed value in range gets no rewrite and only moves the slider. Empty text reads
// as 0, so it is clamped when 0 lies outside the range.
SmartEditModel::TextUpdate SmartEditModel::FromText(const std::wstring& text) {
    TextUpdate u;
    const bool shaped = IsNumberShaped(text);
    bool clamped = false;
    if (m_realMode) {
        const double value = ClampTo(LeadingReal(text), m_realMin, m_realMax, clamped);
        u.sliderPos = SliderPosForReal(value);
        if (!clamped && !shaped) {
            m_current = value;
            u.rewrite = FormatReal(value);
        }
    } else {
        const int value = ClampTo(LeadingInt(text), m_min, m_max, clamped);
        u.sliderPos = value;
        if (!clamped && !shaped)
            u.rewrite = FormatInt(value);
    }
    u.badInput = clamped || !shaped;
    if (clamped) {
        // Without this, FromSlider would return nothing when the slider already stood at that end,
        // and the out-of-range text would remain.
        ForgetSliderPos();
        u.rewrite = FromSlider(u.sliderPos);
    } else {
        // The slider now shows this position: moving it back to where it
        // was before the typing must rewrite the text.
        m_lastPos = u.sliderPos;
    }
    return u;
}

bool SmartEditModel::StripRefused(std::wstring& text) const {
    std::wstring kept;
    kept.reserve(text.size());
    for (wchar_t c : text)
        if (AcceptsChar(c))
            kept += c;
    // Equal lengths mean nothing was refused; the caller's text is then left untouched.
    if (kept.size() == text.size())
        return false;
    text = std::move(kept);
    return true;
}

std::optional<int> LinkSliderModel::OnScroll(Scroll code, int eventPos, int controlPos, bool vertical) {
    int pos = 0;
    switch (code) {
        // While the thumb is dragged the position comes from the event; the other handled codes
        // use the control's own position. Any other code returns nothing and leaves m_lastPos
        // alone.
        case Scroll::ThumbTrack: pos = eventPos; break;
        case Scroll::LineUp:
        case Scroll::LineDown:
        case Scroll::PageUp:
        case Scroll::PageDown:
        case Scroll::Top:
        case Scroll::Bottom: pos = controlPos; break;
        default: return std::nullopt;
    }
    if (vertical)
        pos = m_min + m_max - pos;
    m_lastPos = pos;
    return pos;
}
