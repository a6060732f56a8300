#pragma once
// Message boxes, modal questions and file or folder choosers behind one
// service, so that tests can answer them from a script.
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// Styles and answers keep the values of the classic message-box API.
enum : unsigned {
    MB_OK = 0x0, MB_OKCANCEL = 0x1, MB_ABORTRETRYIGNORE = 0x2, MB_YESNOCANCEL = 0x3,
    MB_YESNO = 0x4, MB_RETRYCANCEL = 0x5, MB_TYPEMASK = 0xF,
    MB_ICONERROR = 0x10, MB_ICONQUESTION = 0x20, MB_ICONEXCLAMATION = 0x30,
    MB_ICONINFORMATION = 0x40, MB_ICONMASK = 0xF0,
    MB_DEFBUTTON2 = 0x100, MB_DEFBUTTON3 = 0x200,
};
enum : int { IDOK = 1, IDCANCEL = 2, IDABORT = 3, IDRETRY = 4, IDIGNORE = 5, IDYES = 6, IDNO = 7 };

struct FileChoice {
    std::string title;
    // "Description (*.ext)|*.ext||" as the classic file dialogs take it.
    std::string filter;
    std::string initialFolder;
    std::string initialName;
    std::string defaultExtension;
    bool mustExist = false;
    bool overwritePrompt = false;
};

class Prompt {
public:
    virtual ~Prompt() = default;
    // Returns one of the ID* answers.
    virtual int MessageBox(const std::string& text, const std::string& caption, unsigned style) = 0;
    // A message box with a check box ("do not ask again"); checked is in/out.
    virtual int MessageBoxWithCheck(const std::string& text, const std::string& caption,
                                    unsigned style, const std::string& checkText, bool& checked) = 0;
    virtual std::optional<std::string> ChooseOpenFile(const FileChoice& c) = 0;
    virtual std::optional<std::string> ChooseSaveFile(const FileChoice& c) = 0;
    virtual std::optional<std::string> ChooseFolder(const std::string& title, const std::string& initial) = 0;
    // A modal window of the program's own (an options dialog): `show` runs
    // it and returns its ID* answer. Scripted prompts answer without it.
    virtual int RunDialog(const std::string& /*title*/, const std::function<int()>& show) { return show(); }
};

// The installed prompt service. The program installs the wx one; until then
// (and in tests that install nothing) a ScriptedPrompt that answers every
// question with its default is used.
Prompt& GetPrompt();
void SetPrompt(Prompt* p);  // not owned; nullptr restores the default

inline int ShowMessage(const std::string& text, const std::string& caption, unsigned style) {
    return GetPrompt().MessageBox(text, caption, style);
}

// Answers questions from a script, for tests. Each question is recorded.
class ScriptedPrompt : public Prompt {
public:
    struct Asked {
        enum Kind { Message, MessageWithCheck, OpenFile, SaveFile, Folder, Dialog } kind;
        std::string text;     // message text or chooser title
        std::string caption;  // message caption, filter, or a folder chooser's initial folder
        unsigned style = 0;
    };
    // Queued answers are used in order. An empty queue answers a message box
    // with its first button (IDOK, IDYES, IDABORT or IDRETRY), leaving the
    // check box as it was, and a chooser with "cancelled". Message answers
    // and chooser paths are queued separately.
    void QueueAnswer(int id, bool checked = false);
    void QueuePath(std::optional<std::string> path);
    // A dialog is never shown: a queued step runs in its place (it may
    // drive the dialog's window) and gives the answer; with none queued
    // the answer is IDCANCEL.
    void QueueDialog(std::function<int()> step);

    int MessageBox(const std::string& text, const std::string& caption, unsigned style) override;
    int MessageBoxWithCheck(const std::string& text, const std::string& caption, unsigned style,
                            const std::string& checkText, bool& checked) override;
    std::optional<std::string> ChooseOpenFile(const FileChoice& c) override;
    std::optional<std::string> ChooseSaveFile(const FileChoice& c) override;
    std::optional<std::string> ChooseFolder(const std::string& title, const std::string& initial) override;
    int RunDialog(const std::string& title, const std::function<int()>& show) override;

    const std::vector<Asked>& History() const { return m_history; }
    void ClearHistory() { m_history.clear(); }

private:
    std::optional<std::string> NextPath();

    std::vector<std::pair<int, bool>> m_answers;
    std::vector<std::optional<std::string>> m_paths;
    std::vector<std::function<int()>> m_dialogSteps;
    std::vector<Asked> m_history;
};

}  // namespace platform
