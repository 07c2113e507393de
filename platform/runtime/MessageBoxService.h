// IMessageBoxService: the seam through which the runtime asks the user (the frame's dialogs, a test script).
#pragma once

#include <cstdint>
#include <string>

namespace platform::runtime {

// Button sets, icons and default-button bits of the buttons argument, and the answers.
constexpr int32_t vbOKOnly = 0;
constexpr int32_t vbOKCancel = 1;
constexpr int32_t vbAbortRetryIgnore = 2;
constexpr int32_t vbYesNoCancel = 3;
constexpr int32_t vbYesNo = 4;
constexpr int32_t vbRetryCancel = 5;
constexpr int32_t vbCritical = 16;
constexpr int32_t vbQuestion = 32;
constexpr int32_t vbExclamation = 48;
constexpr int32_t vbInformation = 64;
constexpr int32_t vbDefaultButton1 = 0;
constexpr int32_t vbDefaultButton2 = 256;
constexpr int32_t vbDefaultButton3 = 512;

constexpr int32_t vbOK = 1;
constexpr int32_t vbCancel = 2;
constexpr int32_t vbAbort = 3;
constexpr int32_t vbRetry = 4;
constexpr int32_t vbIgnore = 5;
constexpr int32_t vbYes = 6;
constexpr int32_t vbNo = 7;

// The answer a box with these buttons gives when nobody is there to click: its default button
// (292 = Yes/No, question, second button default -> 7 No; 0 -> 1 OK). A default-button bit beyond
// the set's buttons falls back to the first button; an unknown set is treated as OK only.
int32_t DefaultMsgBoxAnswer(int32_t buttons);

// Called by DTMContext::MsgBox and DTMContext::ShowMessage, synchronously, on the one thread.
class IMessageBoxService {
public:
    virtual ~IMessageBoxService() = default;

    // Shows the prompt with the buttons and answers the button chosen (vbOK ... vbNo).
    virtual int32_t MsgBox(const std::string& prompt, int32_t buttons, const std::string& title) = 0;
    // A plain information message; by default an OK box.
    virtual void ShowMessage(const std::string& text) { MsgBox(text, vbOKOnly, {}); }
};

} // namespace platform::runtime
