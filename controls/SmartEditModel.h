#pragma once
// The rules of a numeric edit (integer or real) with a character-class
// filter and an optional linked slider; and the slider's own mapping.
#include <climits>
#include <cstdint>
#include <optional>
#include <string>

enum SmartEditCharClass : uint16_t {
    SmartDigits = 0x01,
    SmartLetters = 0x02,
    SmartRealNumbers = 0x04,  // digits, '.', 'E'
    SmartOtherPrintable = 0x08,
    SmartSignedNumbers = 0x10,  // digits, '-'
    SmartUnderscore = 0x20,     // with SmartOtherPrintable
    SmartHexadecimal = 0x40,    // digits, A-F, 'X'
    SmartAllClasses = 0xFFFF,
};

// The classes a character belongs to; control characters belong to all.
uint16_t SmartEditClassesOf(wchar_t ch);

class SmartEditModel {
public:
    // The real mode's slider runs over this many steps.
    static constexpr int kRealSliderScale = 250;
    static constexpr size_t kMaxTextLength = 512;

    void SetCharMask(uint16_t mask) { m_mask = mask; }
    uint16_t CharMask() const { return m_mask; }
    bool AcceptsChar(wchar_t ch) const { return (SmartEditClassesOf(ch) & m_mask) != 0; }

    // A format that does not print exactly one number of the mode's kind
    // is not used ("%d" or "%g" instead).
    void SetFormatString(std::string format) { m_format = std::move(format); }
    const std::string& FormatString() const { return m_format; }

    // Integer mode, format "%d", mask digits (and '-' when min < 0).
    bool SetIntRange(int min, int max, int pageSteps);
    // Real mode over a slider of kRealSliderScale steps; mask real numbers
    // (and '-' when min < 0).
    bool SetRealRange(double min, double max, int pageSteps, std::string format);
    bool IsRealMode() const { return m_realMode; }

    struct SliderSetup {
        int min = 0;
        int max = 0;
        int pageSize = 1;
    };
    // The range and page size the linked slider gets. A page is at least
    // one step, also for a zero or negative number of page steps.
    SliderSetup GetSliderSetup() const;

    // The text for a value: only in the matching mode and within range.
    std::optional<std::wstring> IntValueText(int value) const;
    std::optional<std::wstring> RealValueText(double value) const;

    // The text for a slider position; nothing when the position is the last
    // one shown.
    std::optional<std::wstring> FromSlider(int pos);

    struct TextUpdate {
        int sliderPos = 0;
        bool badInput = false;                // the user should hear it
        std::optional<std::wstring> rewrite;  // the text the edit must show instead
    };
    // The edit's text changed while a slider is linked: where the slider
    // goes. A value out of range becomes its bound; text that is no number
    // being typed (a paste such as "12,FOO") becomes the number read from
    // its start, so the edit only ever holds a number.
    TextUpdate FromText(const std::wstring& text);
    // Without a slider only the character filter applies: characters outside
    // the mask (a paste) are dropped. True when any was.
    bool StripRefused(std::wstring& text) const;

    int LastSliderPos() const { return m_lastPos; }
    void ForgetSliderPos() { m_lastPos = INT_MIN; }
    double CurrentRealValue() const { return m_current; }
    int IntMin() const { return m_min; }
    int IntMax() const { return m_max; }
    double RealMin() const { return m_realMin; }
    double RealMax() const { return m_realMax; }

private:
    bool IsNumberShaped(const std::wstring& text) const;
    std::wstring FormatInt(int value) const;
    std::wstring FormatReal(double value) const;
    int SliderPosForReal(double value) const;

    uint16_t m_mask = SmartAllClasses;
    std::string m_format;
    int m_pageSteps = 1;
    bool m_realMode = false;
    int m_min = 0;
    int m_max = 0;
    int m_lastPos = INT_MIN;
    int m_range = 0;
    double m_realMin = 0.0;
    double m_realMax = 0.0;
    double m_current = 0.0;
    double m_span = 0.0;
};

// A slider linked to a smart edit. A vertical slider is reversed, so that
// its top shows the maximum.
class LinkSliderModel {
public:
    enum class Scroll { ThumbTrack, LineUp, LineDown, PageUp, PageDown, Top, Bottom, ThumbPosition, EndScroll };

    void SetReversed(bool reversed) { m_reversed = reversed; }
    bool IsReversed() const { return m_reversed; }
    void SetRange(int min, int max) {
        m_min = min;
        m_max = max;
    }
    int Min() const { return m_min; }
    int Max() const { return m_max; }

    // Value to the control's own position and back (the same mapping).
    int ToControl(int value) const { return m_reversed ? m_min + m_max - value : value; }
    int FromControl(int pos) const { return ToControl(pos); }

    // The value for the buddy after a scroll, or nothing for the codes that
    // change nothing. eventPos is the position the event carries, controlPos
    // the slider's current one.
    std::optional<int> OnScroll(Scroll code, int eventPos, int controlPos, bool vertical);
    int LastPos() const { return m_lastPos; }

private:
    int m_min = 0;
    int m_max = 0;
    int m_lastPos = INT_MAX;
    bool m_reversed = false;
};
