/*
 * Shows the model's topics as a list with the chosen topic's text beside it. FillTopics copies the
 * topics into m_shown and builds the list from that copy, so a list position is also an index into
 * m_shown; the two must change together. SyncWithModel compares the copy with the model to learn
 * whether anything changed.
 */
#include "storeforward/receiver/PageInfoWnd.h"

#include <wx/listbox.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include "controls/ColourStaticCtrl.h"
#include "language/ids.h"

namespace {

// The texts end their lines with CR LF; the text box takes LF.
wxString ShownText(const std::string& text) {
    wxString shown = wxString::FromUTF8(text);
    // Only the pair CR LF is replaced; a lone LF stays as it is.
    shown.Replace("\r\n", "\n");
    return shown;
}

}  // namespace

wxBEGIN_EVENT_TABLE(CPageInfo, CSnfTabPage)
    EVT_LISTBOX(ids::IDC_SNF_TOPICS, CPageInfo::OnTopicChange)
wxEND_EVENT_TABLE()

CPageInfo::CPageInfo(snf::SnfInfoTopics& topics)
    : CSnfTabPage(ids::IDD_SNF_INFO, "Information", ids::IDI_SNF_INFO), m_topics(topics) {}

void CPageInfo::OnInitPage() {
    CColourStatic* title = SetUpTitle("Receiver information");
    m_topicList = wxDynamicCast(FindWindow(ids::IDC_SNF_TOPICS), wxListBox);
    m_text = wxDynamicCast(FindWindow(ids::IDC_SNF_TOPIC_TEXT), wxTextCtrl);
    if (!m_topicList || !m_text) {
        DestroyChildren();
        title = SetUpTitle("Receiver information");
        m_topicList = new wxListBox(this, ids::IDC_SNF_TOPICS);
        m_text = new wxTextCtrl(this, ids::IDC_SNF_TOPIC_TEXT, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                wxTE_MULTILINE | wxTE_READONLY);
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        row->Add(m_topicList, 0, wxEXPAND | wxRIGHT, 5);
        row->Add(m_text, 1, wxEXPAND);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(title, 0, wxEXPAND | wxALL, 5);
        sizer->Add(row, 1, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 5);
        SetSizer(sizer);
    }
    FillTopics();
}

void CPageInfo::ClearPage() {
    m_topics.Clear();
    FillTopics();
}

void CPageInfo::SyncWithModel() {
    // Filling the list selects the first topic again, so without this comparison every line from
    // the receiver would undo the user's choice.
    if (m_shown != m_topics.Topics()) FillTopics();
}

void CPageInfo::FillTopics() {
    // The page can be cleared or synchronised before its controls exist; OnInitPage fills the list
    // later.
    if (!m_topicList) return;
    m_shown = m_topics.Topics();
    m_topicList->Clear();
    for (const auto& topic : m_shown) m_topicList->Append(wxString::FromUTF8(topic.first));
    if (!m_shown.empty()) {
        // SetSelection sends no event, so OnTopicChange does not run and the text has to be shown
        // by hand.
        m_topicList->SetSelection(0);
        ShowTopic(0);
    } else {
        m_text->Clear();
    }
}

void CPageInfo::ShowTopic(int index) {
    // GetSelection gives -1 when nothing is selected; the text box then keeps its text.
    if (index >= 0 && static_cast<size_t>(index) < m_shown.size())
        m_text->ChangeValue(ShownText(m_shown[static_cast<size_t>(index)].second));
}

void CPageInfo::OnTopicChange(wxCommandEvent&) { ShowTopic(m_topicList->GetSelection()); }
