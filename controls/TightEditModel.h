#pragma once
// The rules of an edit that keeps its text within an allowed character set
// and a maximum length.
#include <string>

class TightEditModel {
public:
    // A positive maximum cuts a longer text to it (that is no failure). With
    // a non-empty allowed set, a character outside it puts the last valid
    // text back into text: false. Otherwise the (possibly cut) text becomes
    // the last valid text: true.
    bool ValidateText(std::wstring& text);

    // Empty allows any character. The last valid text is emptied when it no
    // longer passes.
    void SetAllowedChars(std::wstring chars);
    // 0 means no limit.
    void SetMaxLength(int maxLength) { m_maxLength = maxLength < 0 ? 0 : maxLength; }

    int MaxLength() const { return m_maxLength; }
    const std::wstring& AllowedChars() const { return m_allowed; }
    const std::wstring& LastValidText() const { return m_lastValid; }

private:
    bool AllAllowed(const std::wstring& text) const;

    int m_maxLength = 0;
    std::wstring m_allowed;
    std::wstring m_lastValid;
};
