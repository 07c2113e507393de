#include "apps/frame/core/MessageScript.h"

#include <algorithm>
#include <cctype>

namespace frame {

bool MessageScript::ParseAnswer(const std::string& text, int32_t& answer) {
    std::string lower = text;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (lower == "yes") {
        answer = platform::runtime::vbYes;
        return true;
    }
    if (lower == "no") {
        answer = platform::runtime::vbNo;
        return true;
    }
    return false;
}

int32_t MessageScript::MsgBox(const std::string& prompt, int32_t buttons, const std::string& title) {
    const int32_t set = buttons & 7;
    int32_t answer = platform::runtime::DefaultMsgBoxAnswer(buttons);
    const bool question = set == platform::runtime::vbYesNo || set == platform::runtime::vbYesNoCancel;
    if (question && !m_Answers.empty()) {
        answer = m_Answers.front();
        m_Answers.pop_front();
    }
    m_Boxes.push_back({prompt, buttons, title, answer});
    return answer;
}

} // namespace frame
