// The real main window against the recorder simulator on the virtual clock:
// what the user sees of a finished download in the recording list, and the
// question asked when a recording is on disk already.
#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/xml/xml.h>
#include <wx/xrc/xmlres.h>

#include <memory>
#include <string>
#include <vector>

#include "language/ids.h"
#include "recorder/dialogs/DnlOptionsDlg.h"
#include "tests/recorder/app/RecorderWindowFixture.h"

namespace {

using platform::ScriptedPrompt;
using testsupport::Prompt;

constexpr int kPercentColumn = 3;

// The object of the language library's template named name, anywhere below node.
const wxXmlNode* FindObject(const wxXmlNode* node, const wxString& name) {
    for (const wxXmlNode* child = node ? node->GetChildren() : nullptr; child; child = child->GetNext()) {
        if (child->GetName() == "object" && child->GetAttribute("name") == name) return child;
        if (const wxXmlNode* found = FindObject(child, name)) return found;
    }
    return nullptr;
}

// The label the language library gives the object, as the XRC file holds it.
std::string LibraryLabel(int templateId, int controlId) {
    const wxXmlNode* object =
        FindObject(wxXmlResource::Get()->GetResourceNode(wxString::Format("%d", templateId)), wxString::Format("%d", controlId));
    for (const wxXmlNode* child = object ? object->GetChildren() : nullptr; child; child = child->GetNext())
        if (child->GetName() == "label") return child->GetNodeContent().utf8_string();
    return "<no label in the library>";
}

class DownloadViewWindowTest : public testsupport::RecorderWindowFixture {
protected:
    void SetUp() override {
        RecorderWindowFixture::SetUp();
        StartConfigured(OneRecording(40), "AutoDecrypt=0\n");
        OpenAndIdentify();
    }
    // The one recording downloaded whole.
    void DownloadIt() {
        ASSERT_TRUE(testsupport::PressToggleButton(wnd, ids::IDC_DOWNLOAD));
        ASSERT_TRUE(DriveQuiet([&] {
            return !wnd->Recorder().IsDownloadRunning() && !recorderSim->TransferActive() &&
                   List()->GetRecording(0)->pagesDownloaded == 40;
        }));
    }
};

TEST_F(DownloadViewWindowTest, TheFinishedRowsPercentFitsItsColumn) {
    DownloadIt();
    ASSERT_EQ(List()->GetItemText(0, kPercentColumn), "100");
    // The width the list itself gives the column for its texts: the widest
    // text and the list's margins.
    const int width = List()->GetColumnWidth(kPercentColumn);
    List()->SetColumnWidth(kPercentColumn, wxLIST_AUTOSIZE);
    const int needed = List()->GetColumnWidth(kPercentColumn);
    List()->SetColumnWidth(kPercentColumn, width);
    EXPECT_GE(width, needed) << "the text \"100\" is " << List()->GetTextExtent("100").x << " pixels wide";
}

TEST_F(DownloadViewWindowTest, TheResumeQuestionsButtonsAreTheLanguageLibrarys) {
    DownloadIt();
    List()->SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    struct Shown {
        int id;
        std::string label;
    };
    auto shown = std::make_shared<std::vector<Shown>>();
    Prompt().QueueDialog([shown] {
        CDnlOptions* dlg = nullptr;
        for (wxWindow* top : wxTopLevelWindows)
            if (auto* question = dynamic_cast<CDnlOptions*>(top)) dlg = question;
        if (!dlg) return static_cast<int>(CDnlOptions::IDC_SKIP);
        for (int id : {CDnlOptions::IDC_AFRESH, CDnlOptions::IDC_RESUME, CDnlOptions::IDC_SKIP}) {
            auto* button = dynamic_cast<wxButton*>(dlg->FindWindow(id));
            shown->push_back({id, button ? button->GetLabel().utf8_string() : "<no button>"});
        }
        return static_cast<int>(CDnlOptions::IDC_SKIP);
    });
    recorderSim->ClearTranscript();
    ASSERT_TRUE(testsupport::PressToggleButton(wnd, ids::IDC_DOWNLOAD));
    ASSERT_TRUE(DriveQuiet([&] { return !wnd->Recorder().IsDownloadRunning(); }));
    EXPECT_EQ(CountAsked(ScriptedPrompt::Asked::Dialog), 1);
    ASSERT_EQ(shown->size(), 3u);
    for (const Shown& s : *shown) EXPECT_EQ(s.label, LibraryLabel(CDnlOptions::IDD, s.id)) << s.id;
    // Skipped: nothing is asked of the recorder.
    for (const std::string& line : recorderSim->HostLines()) EXPECT_NE(line.rfind("$V2,DNL", 0), 0u) << line;
}

}  // namespace
