// MessageScript: the frame's message-box service without a display, answering the DTM's questions from a
// script of answers given on the command line.
#pragma once

#include "platform/runtime/MessageBoxService.h"

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace frame {

// Questions (boxes with Yes/No or Yes/No/Cancel buttons) take the next scripted answer in order; once the
// script is used up they get their default button, as if the user pressed Enter. Other boxes (OK, an error
// text) are answered with their default button and use up no answer. Every box is recorded.
class MessageScript : public platform::runtime::IMessageBoxService {
public:
    struct Box {
        std::string prompt;
        int32_t buttons = 0;
        std::string title;
        int32_t answer = 0;
    };

    MessageScript() = default;
    explicit MessageScript(std::vector<int32_t> answers) : m_Answers(answers.begin(), answers.end()) {}

    // "yes" or "no" (any letter case) into the answer vbYes or vbNo; false for anything else.
    static bool ParseAnswer(const std::string& text, int32_t& answer);

    void QueueAnswer(int32_t answer) { m_Answers.push_back(answer); }
    std::size_t AnswersLeft() const { return m_Answers.size(); }

    int32_t MsgBox(const std::string& prompt, int32_t buttons, const std::string& title) override;

    const std::vector<Box>& Boxes() const { return m_Boxes; }

private:
    std::deque<int32_t> m_Answers;
    std::vector<Box> m_Boxes;
};

} // namespace frame
