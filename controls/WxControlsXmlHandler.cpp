/*
 * Lets XRC resources create four custom controls by class name. RegisterControlsXmlHandlers adds
 * one handler to the global resource object, which asks CanHandle about a node and then has
 * DoCreateResource build the control. A class added to CanHandle needs its own branch there too,
 * because whatever the earlier branches leave becomes a CColourStatic.
 */
#include "controls/WxControlsXmlHandler.h"

#include <wx/xrc/xmlres.h>

#include "controls/CheckableGroupBoxCtrl.h"
#include "controls/ColourStaticCtrl.h"
#include "controls/GroupCollectionCtrl.h"
#include "controls/StaticLinkCtrl.h"

namespace {

class CControlsXmlHandler : public wxXmlResourceHandler {
public:
    CControlsXmlHandler() {
        // GetStyle understands only the style names registered with the handler.
        XRC_ADD_STYLE(wxALIGN_LEFT);
        XRC_ADD_STYLE(wxALIGN_CENTRE_HORIZONTAL);
        XRC_ADD_STYLE(wxALIGN_RIGHT);
        AddWindowStyles();
    }

    bool CanHandle(wxXmlNode* node) override {
        return IsOfClass(node, "CCheckableGroupBox") || IsOfClass(node, "CGroupCollection") ||
               IsOfClass(node, "CStaticLink") || IsOfClass(node, "CColourStatic");
    }

    wxObject* DoCreateResource() override {
        if (m_class == "CCheckableGroupBox") {
            // The macro uses the instance the loader was given, or makes one with the default
            // constructor; hence the separate Create call.
            XRC_MAKE_INSTANCE(box, CCheckableGroupBox)
            const int title = GetText("titlestyle") == "radio" ? CCheckableGroupBox::kTitleRadioButton
                                                                : CCheckableGroupBox::kTitleCheckBox;
            box->Create(m_parentAsWindow, GetID(), GetText("label"), GetPosition(), GetSize(), GetStyle(), title);
            SetupWindow(box);
            box->SetGroupID(static_cast<int>(GetLong("groupid", 0)));
            CreateChildren(box);
            box->SetCheck(GetBool("checked") ? 1 : 0);
            return box;
        }
        if (m_class == "CGroupCollection") {
            XRC_MAKE_INSTANCE(box, CGroupCollection)
            box->Create(m_parentAsWindow, GetID(), GetText("label"), GetPosition(), GetSize(), GetStyle());
            SetupWindow(box);
            CreateChildren(box);
            return box;
        }
        if (m_class == "CStaticLink") {
            // The address is read with GetParamValue, since GetText would treat it as a label,
            // with translation and mnemonic or escape conversion.
            XRC_MAKE_INSTANCE(link, CStaticLink)
            link->Create(m_parentAsWindow, GetID(), GetText("label"), GetParamValue("url"), GetPosition(), GetSize(),
                         GetStyle());
            SetupWindow(link);
            return link;
        }
        XRC_MAKE_INSTANCE(text, CColourStatic)
        text->Create(m_parentAsWindow, GetID(), GetText("label"), GetPosition(), GetSize(), GetStyle());
        SetupWindow(text);
        return text;
    }
};

}  // namespace

void RegisterControlsXmlHandlers() {
    // Remembers the object rather than a mere flag: repeated calls add nothing, but a newly set
    // global resource object gets its own handler.
    static wxXmlResource* registeredWith = nullptr;
    if (registeredWith == wxXmlResource::Get())
        return;
    registeredWith = wxXmlResource::Get();
    // The resource object owns the handler and deletes it.
    registeredWith->AddHandler(new CControlsXmlHandler);
}
