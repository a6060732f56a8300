/*
 * Reads dialogs, menus, images and strings from one zip archive at a time through wx's virtual
 * file system. LoadLanguageLibrary must succeed before the template and menu loaders give
 * anything: it hands the XRC files to wxXmlResource and the string files to the string table.
 * Images are not kept in memory here but read from the archive on each call. The globals below tie
 * the functions together, and UnloadLanguageLibrary resets them.
 */
#include "platform/WxResources.h"

#include <wx/dialog.h>
#include <wx/filesys.h>
#include <wx/fs_arc.h>
#include <wx/image.h>
#include <wx/menu.h>
#include <wx/mstream.h>
#include <wx/panel.h>
#include <wx/xrc/xmlres.h>

#include <memory>
#include <vector>

#include "platform/StringTable.h"

namespace platform {
namespace {

std::string g_archive;
bool g_loaded = false;
std::vector<wxString> g_loadedXrc;

// Runs once, since each AddHandler call would register another handler. The archive handler is
// what makes the "#zip:" addresses below work.
void EnsureHandlers() {
    static bool done = false;
    if (done) return;
    done = true;
    wxFileSystem::AddHandler(new wxArchiveFSHandler);
    wxInitAllImageHandlers();
    wxXmlResource::Get()->InitAllHandlers();
}

wxString ArchiveUrl(const std::string& inner) {
    return wxFileSystem::FileNameToURL(wxString::FromUTF8(g_archive)) + "#zip:" + wxString::FromUTF8(inner);
}

// An empty file counts as success and leaves out empty; false means that it could not be opened.
bool ReadArchiveFile(const wxString& url, std::vector<char>& out) {
    wxFileSystem fs;
    std::unique_ptr<wxFSFile> f(fs.OpenFile(url));
    if (!f || !f->GetStream()) return false;
    wxInputStream* in = f->GetStream();
    out.clear();
    char buf[8192];
    while (!in->Eof()) {
        in->Read(buf, sizeof buf);
        size_t n = in->LastRead();
        if (n == 0) break;
        out.insert(out.end(), buf, buf + n);
    }
    return true;
}

}  // namespace

bool LoadLanguageLibrary(const std::string& archivePath, std::string* error) {
    EnsureHandlers();
    // The earlier library goes before the new path is checked, so a failed load leaves none
    // loaded.
    if (g_loaded) UnloadLanguageLibrary();
    if (!wxFileExists(wxString::FromUTF8(archivePath))) {
        if (error) *error = "file not found";
        return false;
    }
    // Set ahead of g_loaded because ArchiveUrl needs it for the search; the failure paths below
    // clear it again.
    g_archive = archivePath;

    wxFileSystem fs;
    std::vector<wxString> xrcFiles, stringFiles;
    for (wxString f = fs.FindFirst(ArchiveUrl("*.xrc"), wxFILE); !f.empty(); f = fs.FindNext())
        xrcFiles.push_back(f);
    for (wxString f = fs.FindFirst(ArchiveUrl("strings*.xml"), wxFILE); !f.empty(); f = fs.FindNext())
        stringFiles.push_back(f);
    if (xrcFiles.empty()) {
        if (error) *error = "the archive holds no templates";
        g_archive.clear();
        return false;
    }
    for (const wxString& f : xrcFiles) {
        // Recorded before Load, so the clean-up after a failure also covers the file that failed.
        g_loadedXrc.push_back(f);
        if (!wxXmlResource::Get()->Load(f)) {
            if (error) *error = "damaged template file " + f.ToStdString();
            UnloadLanguageLibrary();
            return false;
        }
    }
    // UnloadLanguageLibrary doesn't touch the string table, so it is cleared here to keep an
    // earlier archive's texts from mixing with the new ones.
    ClearStringTable();
    for (const wxString& f : stringFiles) {
        std::vector<char> data;
        std::string why;
        if (!ReadArchiveFile(f, data) || !LoadStringTableXml(std::string(data.begin(), data.end()), &why)) {
            if (error) *error = "damaged string table " + f.ToStdString() + (why.empty() ? "" : ": " + why);
            UnloadLanguageLibrary();
            return false;
        }
    }
    g_loaded = true;
    return true;
}

void UnloadLanguageLibrary() {
    for (const wxString& f : g_loadedXrc) wxXmlResource::Get()->Unload(f);
    g_loadedXrc.clear();
    g_loaded = false;
    g_archive.clear();
}

bool IsLanguageLibraryLoaded() { return g_loaded; }
const std::string& LanguageLibraryPath() { return g_archive; }

bool LoadDialogTemplate(wxDialog* dlg, wxWindow* parent, int templateId) {
    if (!g_loaded) return false;
    return wxXmlResource::Get()->LoadDialog(dlg, parent, wxString::Format("%d", templateId));
}

bool LoadPanelTemplate(wxPanel* panel, wxWindow* parent, int templateId) {
    if (!g_loaded) return false;
    return wxXmlResource::Get()->LoadPanel(panel, parent, wxString::Format("%d", templateId));
}

wxMenuBar* LoadMenuBar(int menuId) {
    if (!g_loaded) return nullptr;
    // Created without a parent: the caller has to attach the menu bar to a frame.
    return wxXmlResource::Get()->LoadMenuBar(nullptr, wxString::Format("%d", menuId));
}

static wxBitmap LoadImage(const std::string& inner) {
    if (g_archive.empty()) return wxBitmap();
    std::vector<char> data;
    if (!ReadArchiveFile(ArchiveUrl(inner), data) || data.empty()) return wxBitmap();
    // The stream reads from data without copying it, so data must outlive the decoding on the next
    // line.
    wxMemoryInputStream in(data.data(), data.size());
    wxImage img(in, wxBITMAP_TYPE_PNG);
    return img.IsOk() ? wxBitmap(img) : wxBitmap();
}

wxBitmap LoadBitmap(int id) { return LoadImage("bitmaps/" + std::to_string(id) + ".png"); }

wxIcon LoadIcon(int id) {
    wxIcon icon;
    wxBitmap bmp = LoadImage("icons/" + std::to_string(id) + ".png");
    if (bmp.IsOk()) icon.CopyFromBitmap(bmp);
    return icon;
}

wxCursor LoadCursor(int id, int hotX, int hotY) {
    const wxBitmap bmp = LoadImage("cursors/" + std::to_string(id) + ".png");
    if (!bmp.IsOk()) return wxCursor();
    wxImage img = bmp.ConvertToImage();
    // wxCursor takes the hot spot from these image options, so they must be set before it is
    // constructed.
    img.SetOption(wxIMAGE_OPTION_CUR_HOTSPOT_X, hotX);
    img.SetOption(wxIMAGE_OPTION_CUR_HOTSPOT_Y, hotY);
    return wxCursor(img);
}

wxString ResString(uint32_t id) { return wxString::FromUTF8(LoadResString(id)); }

}  // namespace platform
