#pragma once
// CSmartEdit: a numeric edit, integer or real, that lets through only the
// characters of its classes, and follows and moves a linked slider. Its
// text is always a number of its range while a slider is linked, whatever
// the user types or pastes.
#include <optional>
#include <string>

#include <wx/textctrl.h>

#include "controls/SmartEditModel.h"

class CLinkSlider;

class CSmartEdit : public wxTextCtrl {
public:
    CSmartEdit() = default;
    CSmartEdit(wxWindow* parent, wxWindowID id, const wxString& value = wxString(),
               const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize, long style = 0);

    void SetCharMask(uint16_t mask) { m_model.SetCharMask(mask); }
    void SetFormatString(const std::string& format) { m_model.SetFormatString(format); }
    // The dialog's control of that id becomes the linked slider.
    void SetSlideLink(wxWindow* dialog, int sliderId);
    void SetSlideLink(CLinkSlider* slider);

    bool SetIntRange(int min, int max, int pageSteps);
    bool SetRealRange(double min, double max, int pageSteps, const std::string& format);
    bool SetupSlider();
    bool SetIntValue(int value);
    bool SetRealValue(double value);
    bool SetFromSlider(int pos);

    CLinkSlider* GetSlider() const { return m_slider; }
    const SmartEditModel& Model() const { return m_model; }

protected:
    virtual void OnBadInput();

private:
    void OnChar(wxKeyEvent& event);
    void OnUpdate(wxCommandEvent& event);
    bool ShowText(const std::optional<std::wstring>& text);

    SmartEditModel m_model;
    CLinkSlider* m_slider = nullptr;
    bool m_updating = false;

    wxDECLARE_DYNAMIC_CLASS(CSmartEdit);
    wxDECLARE_EVENT_TABLE();
};
