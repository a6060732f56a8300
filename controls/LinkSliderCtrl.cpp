/*
 * Slider moves are translated by a LinkSliderModel and written into the buddy edit. Two event
 * paths, the scroll events and the general slider event, meet in Forward, which asks the model
 * whether there is a position to pass on. The model keeps its own copy of the range, so range
 * changes have to go through this class.
 */
#include "controls/LinkSliderCtrl.h"

#include "controls/SmartEditCtrl.h"

wxIMPLEMENT_DYNAMIC_CLASS(CLinkSlider, wxSlider);

wxBEGIN_EVENT_TABLE(CLinkSlider, wxSlider)
    EVT_SCROLL(CLinkSlider::OnScroll)
    EVT_SLIDER(wxID_ANY, CLinkSlider::OnSliderChanged)
wxEND_EVENT_TABLE()

CLinkSlider::CLinkSlider(wxWindow* parent, wxWindowID id, int value, int min, int max, const wxPoint& pos,
                         const wxSize& size, long style)
    : wxSlider(parent, id, value, min, max, pos, size, style) {
    m_model.SetRange(min, max);
}

void CLinkSlider::SetBuddy(CSmartEdit* edit) {
    m_buddy = edit;
    // The orientation reaches the model only here, so set the buddy before using SetPos or GetPos
    // on a vertical slider.
    m_model.SetReversed(HasFlag(wxSL_VERTICAL));
    // Reading the range back from the control covers a slider built with the default constructor
    // and Create, which skips the constructor's SetRange.
    m_model.SetRange(GetMin(), GetMax());
}

void CLinkSlider::SetRange(int min, int max) {
    m_model.SetRange(min, max);
    wxSlider::SetRange(min, max);
}

void CLinkSlider::SetPos(int value) { SetValue(m_model.ToControl(value)); }

void CLinkSlider::OnScroll(wxScrollEvent& event) {
    event.Skip();
    using Scroll = LinkSliderModel::Scroll;
    static const struct {
        wxEventType type;
        Scroll code;
    } kCodes[] = {
        {wxEVT_SCROLL_THUMBTRACK, Scroll::ThumbTrack}, {wxEVT_SCROLL_LINEUP, Scroll::LineUp},
        {wxEVT_SCROLL_LINEDOWN, Scroll::LineDown},     {wxEVT_SCROLL_PAGEUP, Scroll::PageUp},
        {wxEVT_SCROLL_PAGEDOWN, Scroll::PageDown},     {wxEVT_SCROLL_TOP, Scroll::Top},
        {wxEVT_SCROLL_BOTTOM, Scroll::Bottom},         {wxEVT_SCROLL_THUMBRELEASE, Scroll::ThumbPosition},
    };
    // Event types without a row in the table, such as wxEVT_SCROLL_CHANGED, are passed on as the
    // end of a scroll.
    Scroll code = Scroll::EndScroll;
    for (const auto& row : kCodes)
        if (row.type == event.GetEventType())
            code = row.code;
    Forward(code, event.GetPosition());
}

// GTK does not tell every kind of move apart: any change still reaches the
// buddy, which ignores a position it already shows.
void CLinkSlider::OnSliderChanged(wxCommandEvent& event) {
    event.Skip();
    Forward(LinkSliderModel::Scroll::ThumbTrack, GetValue());
}

void CLinkSlider::Forward(LinkSliderModel::Scroll code, int eventPos) {
    if (!m_buddy)
        return;
    const auto pos = m_model.OnScroll(code, eventPos, GetValue(), HasFlag(wxSL_VERTICAL));
    // An empty result means that this event has nothing to tell the buddy.
    if (pos)
        m_buddy->SetFromSlider(*pos);
}
