#pragma once
// Message boxes and choosers shown with wx dialogs.
#include "platform/Prompt.h"

namespace platform {

class WxPrompt : public Prompt {
public:
    int MessageBox(const std::string& text, const std::string& caption, unsigned style) override;
    int MessageBoxWithCheck(const std::string& text, const std::string& caption, unsigned style,
                            const std::string& checkText, bool& checked) override;
    std::optional<std::string> ChooseOpenFile(const FileChoice& c) override;
    std::optional<std::string> ChooseSaveFile(const FileChoice& c) override;
    std::optional<std::string> ChooseFolder(const std::string& title, const std::string& initial) override;
};

// "Text (*.ini)|*.ini||" as the classic dialogs take it, in wx's form.
std::string ToWxWildcard(const std::string& filter);

}  // namespace platform
