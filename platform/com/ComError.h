// ComError: the error a procedure raises (number, source, description, help file and context).
#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <utility>

namespace platform::com {

// The error numbers the runtime itself raises; the Parts add their own (often vbObjectError + n).
constexpr int32_t errInvalidProcedureCall = 5;
constexpr int32_t errOverflow = 6;
constexpr int32_t errSubscriptOutOfRange = 9;
constexpr int32_t errTypeMismatch = 13;
constexpr int32_t errInvalidUseOfNull = 94;
constexpr int32_t vbObjectError = -2147221504;

// Thrown where a procedure raises an error. It is a plain value: catching it by reference and
// rethrowing it (`throw err;` or `throw;`) keeps every detail, so a trapping layer can log and re-raise.
class ComError : public std::exception {
public:
    // An empty description takes the standard text of the number (see DefaultDescription).
    explicit ComError(int32_t number, std::string description = {}, std::string source = {},
                      std::string helpFile = {}, int32_t helpContext = 0);

    int32_t Number() const noexcept { return m_Number; }
    const std::string& Source() const noexcept { return m_Source; }
    const std::string& Description() const noexcept { return m_Description; }
    const std::string& HelpFile() const noexcept { return m_HelpFile; }
    int32_t HelpContext() const noexcept { return m_HelpContext; }

    // A layer that re-raises under its own name fills the source only when the raiser left it empty.
    void Source(std::string source) { m_Source = std::move(source); }

    // The description, so a generic `catch (const std::exception&)` still logs something meaningful.
    const char* what() const noexcept override { return m_Description.c_str(); }

    // Error 6 "Overflow", 13 "Type mismatch", 94 "Invalid use of Null", 9 "Subscript out of range",
    // 5 "Invalid procedure call or argument".
    static ComError Overflow(std::string source = {});
    static ComError TypeMismatch(std::string source = {});
    static ComError InvalidUseOfNull(std::string source = {});
    static ComError SubscriptOutOfRange(std::string source = {});
    static ComError InvalidProcedureCall(std::string source = {});

    // Throws a ComError built from the arguments (the counterpart of Err.Raise).
    [[noreturn]] static void Raise(int32_t number, std::string source = {}, std::string description = {},
                                   std::string helpFile = {}, int32_t helpContext = 0);

    // The standard text of a runtime error number; an unknown number gives
    // "Application-defined or object-defined error", as the runtime answers for numbers it does not know.
    static std::string DefaultDescription(int32_t number);

private:
    int32_t m_Number;
    std::string m_Description;
    std::string m_Source;
    std::string m_HelpFile;
    int32_t m_HelpContext;
};

} // namespace platform::com
