#pragma once
// CLinkSlider: a slider that writes its position into a CSmartEdit. A
// vertical one is reversed, so that its top shows the maximum.
#include <wx/slider.h>

#include "controls/SmartEditModel.h"

class CSmartEdit;

class CLinkSlider : public wxSlider {
public:
    CLinkSlider() = default;
    CLinkSlider(wxWindow* parent, wxWindowID id, int value, int min, int max,
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                long style = wxSL_HORIZONTAL);

    void SetBuddy(CSmartEdit* edit);
    CSmartEdit* GetBuddy() const { return m_buddy; }
    void SetRange(int min, int max) override;
    // Shows a value (the control's own position is reversed when vertical).
    void SetPos(int value);
    int GetPos() const { return m_model.FromControl(GetValue()); }
    const LinkSliderModel& Model() const { return m_model; }

private:
    void OnScroll(wxScrollEvent& event);
    void OnSliderChanged(wxCommandEvent& event);
    void Forward(LinkSliderModel::Scroll code, int eventPos);

    CSmartEdit* m_buddy = nullptr;
    LinkSliderModel m_model;

    wxDECLARE_DYNAMIC_CLASS(CLinkSlider);
    wxDECLARE_EVENT_TABLE();
};
