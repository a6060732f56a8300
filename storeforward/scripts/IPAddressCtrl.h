#pragma once
// An IPv4 address typed in four fields of up to three digits; "." moves on
// to the next field. The address counts only when every field holds a
// number of 0-255.
#include <array>
#include <optional>
#include <string>

#include <wx/panel.h>

#include "common/TextHelpers.h"

class wxTextCtrl;

class CIPAddressCtrl : public wxPanel {
public:
    CIPAddressCtrl(wxWindow* parent, wxWindowID id);

    std::optional<IPv4Bytes> GetAddress() const;
    bool IsBlank() const;
    void SetAddress(const IPv4Bytes& ip);
    void ClearAddress();
    wxTextCtrl* Field(size_t index) const { return m_fields[index]; }

private:
    void OnFieldChar(wxKeyEvent& event);

    std::array<wxTextCtrl*, 4> m_fields{};
};
