/*
 * Makes the controls in a box follow the button in its caption. A click, SetCheck and Enable all
 * lead to UpdateGroupControls, which gathers the members anew, so controls added later are covered
 * from the next update on. Nested boxes are refreshed through their own SetCheck, which carries a
 * change down through the levels. A click also clears the other radio boxes of the group before
 * the owner is told.
 */
#include "controls/CheckableGroupBoxCtrl.h"

#include <algorithm>

#include <wx/checkbox.h>
#include <wx/radiobut.h>

#include "controls/GroupBoxGeometry.h"
#include "controls/WxGroupBoxLayout.h"

wxIMPLEMENT_DYNAMIC_CLASS(CCheckableGroupBox, wxStaticBox);

namespace {

BoxRect ToBox(const wxRect& r) { return {r.x, r.y, r.width, r.height}; }

}  // namespace

CCheckableGroupBox::CCheckableGroupBox(wxWindow* parent, wxWindowID id, const wxString& label, const wxPoint& pos,
                                       const wxSize& size, long style, int titleStyle) {
    Create(parent, id, label, pos, size, style, titleStyle);
}

bool CCheckableGroupBox::Create(wxWindow* parent, wxWindowID id, const wxString& label, const wxPoint& pos,
                                const wxSize& size, long style, int titleStyle) {
    m_titleStyle = titleStyle == kTitleRadioButton ? kTitleRadioButton : kTitleCheckBox;
    // wxRB_SINGLE keeps the button out of the toolkit's own radio groups; OnTitleClicked does the
    // excluding by group id instead.
    if (IsRadio())
        m_title = new wxRadioButton(parent, wxID_ANY, label, wxDefaultPosition, wxDefaultSize, wxRB_SINGLE);
    else
        m_title = new wxCheckBox(parent, wxID_ANY, label);
    // The caption must exist first because the box takes it as its label. When the box cannot be
    // made, the caption would stay behind in the parent, so it is destroyed.
    if (!wxStaticBox::Create(parent, id, m_title, pos, size, style)) {
        m_title->Destroy();
        m_title = nullptr;
        return false;
    }
    m_title->Bind(IsRadio() ? wxEVT_RADIOBUTTON : wxEVT_CHECKBOX, &CCheckableGroupBox::OnTitleClicked, this);
    Bind(wxEVT_SET_FOCUS, &CCheckableGroupBox::OnSetFocus, this);
    return true;
}

int CCheckableGroupBox::GetCheck() const {
    if (auto* check = wxDynamicCast(m_title, wxCheckBox))
        return check->GetValue() ? 1 : 0;
    if (auto* radio = wxDynamicCast(m_title, wxRadioButton))
        return radio->GetValue() ? 1 : 0;
    return -1;
}

void CCheckableGroupBox::SetCheck(int state) {
    if (!m_title)
        return;
    if (auto* check = wxDynamicCast(m_title, wxCheckBox))
        check->SetValue(state == 1);
    else if (auto* radio = wxDynamicCast(m_title, wxRadioButton))
        radio->SetValue(state == 1);
    // SetValue sends no click event, so the members have to be updated here. A state other than 1
    // has cleared the button.
    UpdateGroupControls();
}

// Null and repeated windows are ignored. The list owns nothing, and its pointers are compared but
// not followed.
void CCheckableGroupBox::ExcludeControl(wxWindow* window) {
    if (window && std::find(m_excluded.begin(), m_excluded.end(), window) == m_excluded.end())
        m_excluded.push_back(window);
}

// The base Enable is not called, as disabling the box would also disable its excluded children.
bool CCheckableGroupBox::Enable(bool enable) {
    if (m_title)
        m_title->Enable(enable);
    UpdateGroupControls();
    return true;
}

std::vector<wxWindow*> CCheckableGroupBox::Members() const {
    std::vector<wxWindow*> members;
    // The caption is left out in both loops: clearing it would otherwise disable the very button
    // needed to check the box again.
    for (wxWindow* child : GetChildren())
        if (child != m_title)
            members.push_back(child);
    if (wxWindow* parent = GetParent()) {
        // The box and its siblings share a parent, so their rectangles can be compared directly.
        const BoxRect box = ToBox(GetRect());
        for (wxWindow* sibling : parent->GetChildren())
            if (sibling != this && sibling != m_title && !sibling->IsTopLevel() &&
                IsInCheckableGroup(box, ToBox(sibling->GetRect())))
                members.push_back(sibling);
    }
    return members;
}

void CCheckableGroupBox::UpdateGroupControls() {
    if (!m_title)
        return;
    // IsThisEnabled ignores the state of the parents, so a dialog that is disabled for a while
    // does not count as a disabled caption.
    const bool enable = CheckableGroupEnables(GetCheck() == 1, m_title->IsThisEnabled());
    // Nested boxes are refreshed after the loop because siblings lying inside them can be members
    // here too and may just have been enabled. Excluded nested boxes are refreshed as well.
    std::vector<CCheckableGroupBox*> nested;
    for (wxWindow* w : Members()) {
        if (auto* box = wxDynamicCast(w, CCheckableGroupBox))
            nested.push_back(box);
        if (std::find(m_excluded.begin(), m_excluded.end(), w) == m_excluded.end())
            w->Enable(enable);
    }
    // A nested box's controls follow that box's own check.
    for (CCheckableGroupBox* box : nested)
        box->SetCheck(box->GetCheck());
}

// The caption's event is not skipped, so it ends here and the owner gets the one sent from the
// box.
void CCheckableGroupBox::OnTitleClicked(wxCommandEvent&) {
    UpdateGroupControls();
    // SetCheck also disables the members of the boxes it clears, and it sends no event, so this
    // handler is not entered again.
    if (IsRadio() && GetParent()) {
        for (wxWindow* sibling : GetParent()->GetChildren()) {
            auto* other = wxDynamicCast(sibling, CCheckableGroupBox);
            if (other && other != this && other->IsRadio() && other->GetGroupID() == m_groupId)
                other->SetCheck(0);
        }
    }
    // The owner hears of it as a click on the box.
    wxCommandEvent click(IsRadio() ? wxEVT_RADIOBUTTON : wxEVT_CHECKBOX, GetId());
    click.SetEventObject(this);
    click.SetInt(GetCheck() == 1 ? 1 : 0);
    ProcessWindowEvent(click);
}

void CCheckableGroupBox::OnSetFocus(wxFocusEvent& event) {
    if (m_title)
        m_title->SetFocus();
    else
        event.Skip();
}

bool CCheckableGroupBox::Layout() { return LayoutInsideBox(*this) || wxStaticBox::Layout(); }

wxSize CCheckableGroupBox::DoGetBestSize() const {
    if (!GetSizer())
        return wxStaticBox::DoGetBestSize();
    return BestSizeAroundSizer(*this, m_title);
}
