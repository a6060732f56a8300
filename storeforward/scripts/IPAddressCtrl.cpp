/*
 * Builds a row of four digit fields and converts between them and an address. GetAddress reads the
 * fields as text and leaves the range check to IPv4FromFields. Since a blank control gives no
 * address either, IsBlank is what tells an empty entry from an incomplete or wrong one.
 */
#include "storeforward/scripts/IPAddressCtrl.h"

#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/valtext.h>

#include "storeforward/scripts/ScriptTargetList.h"

CIPAddressCtrl::CIPAddressCtrl(wxWindow* parent, wxWindowID id) : wxPanel(parent, id) {
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    const int width = GetTextExtent("0000").GetWidth() + 12;
    for (size_t i = 0; i < m_fields.size(); ++i) {
        if (i > 0)
            row->Add(new wxStaticText(this, wxID_ANY, "."), 0, wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, 2);
        m_fields[i] = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(width, -1), 0,
                                     wxTextValidator(wxFILTER_DIGITS));
        // Three digits still allow 999, so the length limit does not replace the range check in
        // GetAddress.
        m_fields[i]->SetMaxLength(3);
        m_fields[i]->Bind(wxEVT_CHAR, &CIPAddressCtrl::OnFieldChar, this);
        row->Add(m_fields[i], 0, wxALIGN_CENTER_VERTICAL);
    }
    SetSizerAndFit(row);
}

std::optional<IPv4Bytes> CIPAddressCtrl::GetAddress() const {
    std::array<std::string, 4> texts;
    for (size_t i = 0; i < m_fields.size(); ++i)
        texts[i] = m_fields[i]->GetValue().utf8_string();
    return scripts::IPv4FromFields(texts);
}

bool CIPAddressCtrl::IsBlank() const {
    for (const wxTextCtrl* f : m_fields)
        if (!f->GetValue().empty())
            return false;
    return true;
}

void CIPAddressCtrl::SetAddress(const IPv4Bytes& ip) {
    // ChangeValue, unlike SetValue, sends no text event, so filling the fields from code does not
    // look like typing.
    for (size_t i = 0; i < m_fields.size(); ++i)
        m_fields[i]->ChangeValue(wxString::Format("%u", static_cast<unsigned>(ip[i])));
}

void CIPAddressCtrl::ClearAddress() {
    for (wxTextCtrl* f : m_fields)
        f->ChangeValue(wxEmptyString);
}

void CIPAddressCtrl::OnFieldChar(wxKeyEvent& event) {
    if (event.GetKeyCode() != '.') {
        // Skip lets the text control go on to process the key; without it, ordinary typing would
        // stop here.
        event.Skip();
        return;
    }
    // The loop ends before the last field, which has no field after it to move to.
    for (size_t i = 0; i + 1 < m_fields.size(); ++i)
        if (event.GetEventObject() == m_fields[i]) {
            m_fields[i + 1]->SetFocus();
            m_fields[i + 1]->SelectAll();
        }
}
