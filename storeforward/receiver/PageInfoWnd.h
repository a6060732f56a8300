#pragma once
// The receiver control window's information page: the receiver's firmware
// version, free memory and serial number, each a topic of the list whose
// text shows beside it. The texts are the information model's.
#include <string>
#include <utility>
#include <vector>

#include "storeforward/receiver/SnfInfoTopics.h"
#include "storeforward/receiver/SnfTabPageWnd.h"

class wxCommandEvent;
class wxListBox;
class wxTextCtrl;

class CPageInfo : public CSnfTabPage {
public:
    explicit CPageInfo(snf::SnfInfoTopics& topics);

    void ClearPage() override;
    // The list is built again only when a text changed.
    void SyncWithModel() override;

    wxListBox* TopicList() const { return m_topicList; }
    wxTextCtrl* TextBox() const { return m_text; }

protected:
    void OnInitPage() override;

private:
    void FillTopics();
    void ShowTopic(int index);
    void OnTopicChange(wxCommandEvent& event);

    snf::SnfInfoTopics& m_topics;
    std::vector<std::pair<std::string, std::string>> m_shown;
    wxListBox* m_topicList = nullptr;
    wxTextCtrl* m_text = nullptr;

    wxDECLARE_EVENT_TABLE();
};
