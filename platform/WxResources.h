#pragma once
// The language library: a zip archive (<name>.xrs) of XRC templates and
// menus, bitmaps, icons and string tables. Nothing in it is code.
#include <cstdint>
#include <string>

#include <wx/bitmap.h>
#include <wx/cursor.h>
#include <wx/icon.h>
#include <wx/string.h>

class wxDialog;
class wxMenuBar;
class wxPanel;
class wxWindow;

namespace platform {

// Loads every *.xrc of the archive into the XRC resource set and every
// strings*.xml into the string table. False (with a reason) when the
// archive is missing or holds no templates.
bool LoadLanguageLibrary(const std::string& archivePath, std::string* error = nullptr);
void UnloadLanguageLibrary();
bool IsLanguageLibraryLoaded();
const std::string& LanguageLibraryPath();

// Template ids are the numeric object names of the XRC files.
bool LoadDialogTemplate(wxDialog* dlg, wxWindow* parent, int templateId);
bool LoadPanelTemplate(wxPanel* panel, wxWindow* parent, int templateId);
wxMenuBar* LoadMenuBar(int menuId);
// bitmaps/<id>.png and icons/<id>.png of the archive; invalid when missing.
wxBitmap LoadBitmap(int id);
wxIcon LoadIcon(int id);
// cursors/<id>.png with its hot spot (a PNG cannot carry one); invalid
// when missing.
wxCursor LoadCursor(int id, int hotX, int hotY);

// The string table's text as a wxString.
wxString ResString(uint32_t id);

}  // namespace platform
