/*
 * Holds the process-wide pointer to the current prompt service, and the scripted one that serves
 * while that pointer is null. A scripted question is first added to the history and then takes the
 * front entry of its queue. Both message box forms share one answer queue, the three choosers
 * share the path queue, and dialogs have their own.
 */
#include "platform/Prompt.h"

#include <atomic>
#include <utility>

namespace platform {

namespace {

std::atomic<Prompt*> g_prompt{nullptr};

// Allocated once and never deleted, so the reference stays valid even while other statics are
// destroyed at exit.
ScriptedPrompt& DefaultPrompt() {
    static ScriptedPrompt* prompt = new ScriptedPrompt;
    return *prompt;
}

int FirstButton(unsigned style) {
    // Only the button bits count: MB_YESNO | MB_ICONQUESTION is 0x24, masked to 0x4, which gives
    // IDYES.
    switch (style & MB_TYPEMASK) {
    case MB_ABORTRETRYIGNORE: return IDABORT;
    case MB_YESNOCANCEL:
    case MB_YESNO: return IDYES;
    case MB_RETRYCANCEL: return IDRETRY;
    default: return IDOK;
    }
}

}  // namespace

Prompt& GetPrompt() {
    Prompt* p = g_prompt.load(std::memory_order_acquire);
    return p ? *p : DefaultPrompt();
}

void SetPrompt(Prompt* p) {
    // Pairs with the acquire in GetPrompt: a thread that sees the pointer also sees the object as
    // built before the store.
    g_prompt.store(p, std::memory_order_release);
}

void ScriptedPrompt::QueueAnswer(int id, bool checked) {
    m_answers.emplace_back(id, checked);
}

void ScriptedPrompt::QueuePath(std::optional<std::string> path) {
    m_paths.push_back(std::move(path));
}

int ScriptedPrompt::MessageBox(const std::string& text, const std::string& caption, unsigned style) {
    m_history.push_back({Asked::Message, text, caption, style});
    if (m_answers.empty())
        return FirstButton(style);
    // The checked half of the pair goes unused, since this form has no check box to set.
    const int id = m_answers.front().first;
    m_answers.erase(m_answers.begin());
    return id;
}

int ScriptedPrompt::MessageBoxWithCheck(const std::string& text, const std::string& caption,
                                        unsigned style, const std::string& /*checkText*/,
                                        bool& checked) {
    m_history.push_back({Asked::MessageWithCheck, text, caption, style});
    if (m_answers.empty())
        return FirstButton(style);
    const auto [id, check] = m_answers.front();
    m_answers.erase(m_answers.begin());
    checked = check;
    return id;
}

std::optional<std::string> ScriptedPrompt::NextPath() {
    if (m_paths.empty())
        return std::nullopt;
    std::optional<std::string> path = std::move(m_paths.front());
    m_paths.erase(m_paths.begin());
    return path;
}

std::optional<std::string> ScriptedPrompt::ChooseOpenFile(const FileChoice& c) {
    m_history.push_back({Asked::OpenFile, c.title, c.filter, 0});
    return NextPath();
}

std::optional<std::string> ScriptedPrompt::ChooseSaveFile(const FileChoice& c) {
    m_history.push_back({Asked::SaveFile, c.title, c.filter, 0});
    return NextPath();
}

std::optional<std::string> ScriptedPrompt::ChooseFolder(const std::string& title,
                                                        const std::string& initial) {
    m_history.push_back({Asked::Folder, title, initial, 0});
    return NextPath();
}

void ScriptedPrompt::QueueDialog(std::function<int()> step) {
    m_dialogSteps.push_back(std::move(step));
}

int ScriptedPrompt::RunDialog(const std::string& title, const std::function<int()>& /*show*/) {
    m_history.push_back({Asked::Dialog, title, {}, 0});
    if (m_dialogSteps.empty())
        return IDCANCEL;
    // The step leaves the queue before it runs, so a step that opens another dialog gets the next
    // one, not itself, and may queue more.
    std::function<int()> step = std::move(m_dialogSteps.front());
    m_dialogSteps.erase(m_dialogSteps.begin());
    return step ? step() : IDCANCEL;
}

}  // namespace platform
