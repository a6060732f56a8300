/*
 * Shows message boxes and choosers through modal wx dialogs, taking MB_ style flags and giving
 * back ID answer codes. Button sets that wx lacks are built from OK/Cancel or Yes/No/Cancel with
 * new labels, so WxStyle, SetLabels and ToAnswer must agree on which wx button stands for which
 * answer. Strings are UTF-8 on the caller's side, and the choosers return nullopt unless the user
 * confirms.
 */
#include "platform/WxPrompt.h"

#include <wx/app.h>
#include <wx/dirdlg.h>
#include <wx/filedlg.h>
#include <wx/msgdlg.h>
#include <wx/richmsgdlg.h>

namespace platform {
namespace {

wxWindow* Owner() { return wxTheApp ? wxTheApp->GetTopWindow() : nullptr; }

long WxStyle(unsigned style) {
    long s = 0;
    switch (style & MB_TYPEMASK) {
        case MB_OKCANCEL: s = wxOK | wxCANCEL; break;
        case MB_YESNOCANCEL: s = wxYES_NO | wxCANCEL; break;
        case MB_YESNO: s = wxYES_NO; break;
        case MB_RETRYCANCEL: s = wxOK | wxCANCEL; break;
        // Yes stands for Abort, No for Retry and Cancel for Ignore. A click on Retry thus comes
        // back as wxID_NO, which ToAnswer turns into IDRETRY.
        case MB_ABORTRETRYIGNORE: s = wxYES_NO | wxCANCEL; break;
        default: s = wxOK; break;
    }
    switch (style & MB_ICONMASK) {
        case MB_ICONERROR: s |= wxICON_ERROR; break;
        case MB_ICONQUESTION: s |= wxICON_QUESTION; break;
        case MB_ICONEXCLAMATION: s |= wxICON_EXCLAMATION; break;
        case MB_ICONINFORMATION: s |= wxICON_INFORMATION; break;
        default: break;
    }
    // The conditional operator binds more loosely than ||, so both comparisons together form its
    // condition. The second button is No in the two yes/no types, and Cancel in OK/Cancel and
    // Retry/Cancel.
    if (style & MB_DEFBUTTON2) s |= (style & MB_TYPEMASK) == MB_YESNO || (style & MB_TYPEMASK) == MB_YESNOCANCEL
                                       ? wxNO_DEFAULT : wxCANCEL_DEFAULT;
    return s;
}

// A template so that the plain and the rich message dialog share it. It must run before ShowModal
// for the labels to appear.
template <typename Dialog>
void SetLabels(Dialog& dlg, unsigned style) {
    if ((style & MB_TYPEMASK) == MB_RETRYCANCEL) dlg.SetOKCancelLabels("&Retry", wxID_CANCEL);
    if ((style & MB_TYPEMASK) == MB_ABORTRETRYIGNORE) dlg.SetYesNoCancelLabels("&Abort", "&Retry", "&Ignore");
}

int ToAnswer(int wxAnswer, unsigned style) {
    const unsigned type = style & MB_TYPEMASK;
    switch (wxAnswer) {
        case wxID_OK: return type == MB_RETRYCANCEL ? IDRETRY : IDOK;
        case wxID_YES: return type == MB_ABORTRETRYIGNORE ? IDABORT : IDYES;
        case wxID_NO: return type == MB_ABORTRETRYIGNORE ? IDRETRY : IDNO;
        case wxID_CANCEL: return type == MB_ABORTRETRYIGNORE ? IDIGNORE : IDCANCEL;
        default: return IDCANCEL;
    }
}

}  // namespace

std::string ToWxWildcard(const std::string& filter) {
    std::string f = filter;
    while (!f.empty() && f.back() == '|') f.pop_back();
    // A filter that is empty or holds nothing but bars becomes "*", which matches every file.
    return f.empty() ? std::string("*") : f;
}

int WxPrompt::MessageBox(const std::string& text, const std::string& caption, unsigned style) {
    wxMessageDialog dlg(Owner(), wxString::FromUTF8(text), wxString::FromUTF8(caption), WxStyle(style));
    SetLabels(dlg, style);
    return ToAnswer(dlg.ShowModal(), style);
}

int WxPrompt::MessageBoxWithCheck(const std::string& text, const std::string& caption, unsigned style,
                                  const std::string& checkText, bool& checked) {
    wxRichMessageDialog dlg(Owner(), wxString::FromUTF8(text), wxString::FromUTF8(caption), WxStyle(style));
    SetLabels(dlg, style);
    dlg.ShowCheckBox(wxString::FromUTF8(checkText), checked);
    const int answer = ToAnswer(dlg.ShowModal(), style);
    // Read back whatever the answer was, so cancelling also passes on a changed check box.
    checked = dlg.IsCheckBoxChecked();
    return answer;
}

std::optional<std::string> WxPrompt::ChooseOpenFile(const FileChoice& c) {
    long style = wxFD_OPEN;
    if (c.mustExist) style |= wxFD_FILE_MUST_EXIST;
    wxFileDialog dlg(Owner(), wxString::FromUTF8(c.title), wxString::FromUTF8(c.initialFolder),
                     wxString::FromUTF8(c.initialName), wxString::FromUTF8(ToWxWildcard(c.filter)), style);
    if (dlg.ShowModal() != wxID_OK) return std::nullopt;
    return dlg.GetPath().utf8_string();
}

std::optional<std::string> WxPrompt::ChooseSaveFile(const FileChoice& c) {
    long style = wxFD_SAVE;
    if (c.overwritePrompt) style |= wxFD_OVERWRITE_PROMPT;
    wxFileDialog dlg(Owner(), wxString::FromUTF8(c.title), wxString::FromUTF8(c.initialFolder),
                     wxString::FromUTF8(c.initialName), wxString::FromUTF8(ToWxWildcard(c.filter)), style);
    if (dlg.ShowModal() != wxID_OK) return std::nullopt;
    std::string path = dlg.GetPath().utf8_string();
    // Looks for a dot only after the last slash: "/a.b/song" with extension "ini" becomes
    // "/a.b/song.ini", while "v1.2" stays as it is. Without a slash, npos + 1 wraps to 0 and the
    // whole name is searched. The extension must come without its dot.
    if (!c.defaultExtension.empty() && path.find('.', path.find_last_of('/') + 1) == std::string::npos)
        path += "." + c.defaultExtension;
    return path;
}

std::optional<std::string> WxPrompt::ChooseFolder(const std::string& title, const std::string& initial) {
    wxDirDialog dlg(Owner(), wxString::FromUTF8(title), wxString::FromUTF8(initial), wxDD_DEFAULT_STYLE);
    if (dlg.ShowModal() != wxID_OK) return std::nullopt;
    return dlg.GetPath().utf8_string();
}

}  // namespace platform
