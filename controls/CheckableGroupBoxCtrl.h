#pragma once
// CCheckableGroupBox: a group box whose caption is a check box (or a radio
// button) that enables the controls inside the box. It switches them one
// by one and never the box itself, so that controls set aside with
// ExcludeControl keep their own state. The controls inside are its children
// or siblings that overlap it.
#include <vector>

#include <wx/statbox.h>

class CCheckableGroupBox : public wxStaticBox {
public:
    // The caption styles of the classic button API.
    static constexpr int kTitleCheckBox = 3;
    static constexpr int kTitleRadioButton = 9;

    CCheckableGroupBox() = default;
    CCheckableGroupBox(wxWindow* parent, wxWindowID id, const wxString& label, const wxPoint& pos = wxDefaultPosition,
                       const wxSize& size = wxDefaultSize, long style = 0, int titleStyle = kTitleCheckBox);
    // The caption is made with the box: its style is fixed from then on.
    bool Create(wxWindow* parent, wxWindowID id, const wxString& label, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = 0, int titleStyle = kTitleCheckBox);

    // 1 checked, 0 not, -1 without a caption button.
    int GetCheck() const;
    void SetCheck(int state);
    void ExcludeControl(wxWindow* window);
    // Radio-style boxes of one group id exclude each other.
    void SetGroupID(int id) { m_groupId = id; }
    int GetGroupID() const { return m_groupId; }
    wxWindow* GetTitleButton() const { return m_title; }

    // Enables the caption alike and the contained controls as the check
    // says.
    bool Enable(bool enable = true) override;
    void UpdateGroupControls();

    bool Layout() override;

protected:
    wxSize DoGetBestSize() const override;

private:
    void OnTitleClicked(wxCommandEvent& event);
    void OnSetFocus(wxFocusEvent& event);
    bool IsRadio() const { return m_titleStyle == kTitleRadioButton; }
    // Controls UpdateGroupControls switches: the box's own children and the
    // siblings that overlap it.
    std::vector<wxWindow*> Members() const;

    wxControl* m_title = nullptr;
    int m_titleStyle = kTitleCheckBox;
    int m_groupId = 0;
    std::vector<wxWindow*> m_excluded;

    wxDECLARE_DYNAMIC_CLASS(CCheckableGroupBox);
};
