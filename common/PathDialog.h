#pragma once
// Lets the user choose a folder, typed or picked, and offers to create it
// when it does not exist. A name that cannot be a folder, or a folder the
// user declines to create, sends the user back to the chooser.
#include <string>

class wxWindow;

class CPathDialog {
public:
    CPathDialog(std::string caption = {}, std::string prompt = {}, std::string initialFolder = {},
                wxWindow* parent = nullptr);
    virtual ~CPathDialog() = default;

    // 1 (IDOK) when a folder was accepted, -1 otherwise.
    virtual int DoModal();
    // The accepted folder as the user gave it.
    const std::string& GetPathName() const { return m_path; }

    wxWindow* Owner() const { return m_owner; }

private:
    std::string m_caption;
    std::string m_prompt;
    std::string m_initial;
    wxWindow* m_owner;
    std::string m_path;
    bool m_ok = false;
};
