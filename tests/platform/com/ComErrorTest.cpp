// ComError: numbers, standard texts, raising and re-raising with every detail.
#include "platform/com/ComError.h"

#include <gtest/gtest.h>

namespace platform::com {
namespace {

TEST(ComErrorTest, StandardErrorsCarryNumberAndText) {
    const std::pair<ComError, std::pair<int32_t, const char*>> cases[] = {
        {ComError::Overflow(), {6, "Overflow"}},
        {ComError::TypeMismatch(), {13, "Type mismatch"}},
        {ComError::InvalidUseOfNull(), {94, "Invalid use of Null"}},
        {ComError::SubscriptOutOfRange(), {9, "Subscript out of range"}},
        {ComError::InvalidProcedureCall(), {5, "Invalid procedure call or argument"}},
        {ComError(vbObjectError + 1), {vbObjectError + 1, "Application-defined or object-defined error"}},
    };
    for (const auto& [err, expected] : cases) {
        EXPECT_EQ(err.Number(), expected.first);
        EXPECT_EQ(err.Description(), expected.second);
        EXPECT_STREQ(err.what(), expected.second);
    }
}

TEST(ComErrorTest, ReRaisingKeepsEveryDetail) {
    try {
        try {
            ComError::Raise(vbObjectError + 513, "clsDataElement", "Value out of range", "Help.chm", 42);
        } catch (ComError& err) {
            err.Source(err.Source().empty() ? "outer" : err.Source());
            throw;
        }
    } catch (const std::exception& generic) {
        const auto* err = dynamic_cast<const ComError*>(&generic);
        ASSERT_NE(err, nullptr);
        EXPECT_EQ(err->Number(), vbObjectError + 513);
        EXPECT_EQ(err->Source(), "clsDataElement");
        EXPECT_EQ(err->Description(), "Value out of range");
        EXPECT_EQ(err->HelpFile(), "Help.chm");
        EXPECT_EQ(err->HelpContext(), 42);
        EXPECT_STREQ(generic.what(), "Value out of range");
        // A copy thrown again is the same error.
        const ComError copy = *err;
        try {
            throw copy;
        } catch (const ComError& again) {
            EXPECT_EQ(again.Number(), err->Number());
            EXPECT_EQ(again.Description(), err->Description());
        }
    }
}

} // namespace
} // namespace platform::com
