// ScriptedMessageBoxService: a message-box service for tests that answers from a script and records prompts.
#pragma once

#include "platform/runtime/MessageBoxService.h"

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace platform::runtime::testing {

// Answers the queued answers in order; once the queue is empty, the box's default button. Every box
// and message is recorded, so a test can assert on the exact text the user would see.
class ScriptedMessageBoxService : public IMessageBoxService {
public:
    struct Box {
        std::string prompt;
        int32_t buttons = 0;
        std::string title;
    };

    void QueueAnswer(int32_t answer) { m_Answers.push_back(answer); }

    int32_t MsgBox(const std::string& prompt, int32_t buttons, const std::string& title) override {
        Boxes.push_back(Box{prompt, buttons, title});
        if (m_Answers.empty()) {
            return DefaultMsgBoxAnswer(buttons);
        }
        const int32_t answer = m_Answers.front();
        m_Answers.pop_front();
        return answer;
    }

    void ShowMessage(const std::string& text) override { Messages.push_back(text); }

    std::vector<Box> Boxes;
    std::vector<std::string> Messages;

private:
    std::deque<int32_t> m_Answers;
};

} // namespace platform::runtime::testing
