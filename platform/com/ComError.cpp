#include "platform/com/ComError.h"

#include <array>
#include <utility>

namespace platform::com {

namespace {

struct ErrorText {
    int32_t number;
    const char* text;
};

// The runtime's own texts for the errors the platform raises or the Parts test for.
constexpr std::array kErrorTexts{
    ErrorText{3, "Return without GoSub"},
    ErrorText{5, "Invalid procedure call or argument"},
    ErrorText{6, "Overflow"},
    ErrorText{7, "Out of memory"},
    ErrorText{9, "Subscript out of range"},
    ErrorText{10, "This array is fixed or temporarily locked"},
    ErrorText{11, "Division by zero"},
    ErrorText{13, "Type mismatch"},
    ErrorText{28, "Out of stack space"},
    ErrorText{52, "Bad file name or number"},
    ErrorText{53, "File not found"},
    ErrorText{55, "File already open"},
    ErrorText{57, "Device I/O error"},
    ErrorText{58, "File already exists"},
    ErrorText{61, "Disk full"},
    ErrorText{62, "Input past end of file"},
    ErrorText{70, "Permission denied"},
    ErrorText{75, "Path/File access error"},
    ErrorText{76, "Path not found"},
    ErrorText{91, "Object variable or With block variable not set"},
    ErrorText{94, "Invalid use of Null"},
    ErrorText{380, "Invalid property value"},
    ErrorText{424, "Object required"},
    ErrorText{429, "ActiveX component can't create object"},
    ErrorText{438, "Object doesn't support this property or method"},
    ErrorText{440, "Automation error"},
    ErrorText{457, "This key is already associated with an element of this collection"},
};

} // namespace

ComError::ComError(int32_t number, std::string description, std::string source, std::string helpFile,
                   int32_t helpContext)
    : m_Number(number), m_Description(std::move(description)), m_Source(std::move(source)),
      m_HelpFile(std::move(helpFile)), m_HelpContext(helpContext) {
    if (m_Description.empty()) {
        m_Description = DefaultDescription(number);
    }
}

ComError ComError::Overflow(std::string source) {
    return ComError(errOverflow, {}, std::move(source));
}

ComError ComError::TypeMismatch(std::string source) {
    return ComError(errTypeMismatch, {}, std::move(source));
}

ComError ComError::InvalidUseOfNull(std::string source) {
    return ComError(errInvalidUseOfNull, {}, std::move(source));
}

ComError ComError::SubscriptOutOfRange(std::string source) {
    return ComError(errSubscriptOutOfRange, {}, std::move(source));
}

ComError ComError::InvalidProcedureCall(std::string source) {
    return ComError(errInvalidProcedureCall, {}, std::move(source));
}

void ComError::Raise(int32_t number, std::string source, std::string description, std::string helpFile,
                     int32_t helpContext) {
    throw ComError(number, std::move(description), std::move(source), std::move(helpFile), helpContext);
}

std::string ComError::DefaultDescription(int32_t number) {
    for (const auto& entry : kErrorTexts) {
        if (entry.number == number) {
            return entry.text;
        }
    }
    return "Application-defined or object-defined error";
}

} // namespace platform::com
