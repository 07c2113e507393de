#include "platform/os/VbString.h"

#include "platform/com/ComError.h"

#include <functional>
#include <gtest/gtest.h>

namespace platform::os {
namespace {

using platform::com::ComError;

// "Grüße" has 5 characters in 7 bytes: every result below is wrong if a function counts bytes.
constexpr const char* kGruesse = "Grüße";

struct TextCase {
    const char* what;
    std::function<std::string()> call;
    const char* expected;
};

TEST(VbString, CharacterBasedSlicing) {
    const TextCase cases[] = {
        {"Left 3", [] { return Left(kGruesse, 3); }, "Grü"},
        {"Left 0", [] { return Left(kGruesse, 0); }, ""},
        {"Left past end", [] { return Left(kGruesse, 99); }, "Grüße"},
        {"Right 2", [] { return Right(kGruesse, 2); }, "ße"},
        {"Right 0", [] { return Right(kGruesse, 0); }, ""},
        {"Right past end", [] { return Right(kGruesse, 99); }, "Grüße"},
        {"Mid 3", [] { return Mid(kGruesse, 3); }, "üße"},
        {"Mid 3,2", [] { return Mid(kGruesse, 3, 2); }, "üß"},
        {"Mid past end", [] { return Mid(kGruesse, 6); }, ""},
        {"Mid 5,9", [] { return Mid(kGruesse, 5, 9); }, "e"},
        {"Mid 0 length", [] { return Mid(kGruesse, 2, 0); }, ""},
        {"Mid 4-byte char", [] { return Mid("a😀b", 2, 1); }, "😀"},
        {"Mid keeps malformed byte", [] { return Mid("a\xC3z", 2, 1); }, "\xC3"},
        {"Space", [] { return Space(3); }, "   "},
        {"String char", [] { return String(3, U'ä'); }, "äää"},
        {"String text", [] { return String(2, "€uro"); }, "€€"},
        {"String 0", [] { return String(0, U'x'); }, ""},
        {"Chr 128", [] { return Chr(128); }, "€"},
        {"Chr 228", [] { return Chr(228); }, "ä"},
        {"ChrW", [] { return ChrW(0x3A9); }, "Ω"},
    };
    for (const TextCase& c : cases) {
        EXPECT_EQ(c.call(), c.expected) << c.what;
    }
    EXPECT_EQ(Len(kGruesse), 5);
    EXPECT_EQ(Len(""), 0);
    EXPECT_EQ(Len("a\xC3z"), 3);
}

TEST(VbString, CaseAndTrim) {
    const TextCase cases[] = {
        {"UCase Latin-1", [] { return UCase("grüße, ärger, öl, ÿ"); }, "GRÜßE, ÄRGER, ÖL, Ÿ"},
        {"LCase Latin-1", [] { return LCase("ÄÖÜ ÀÉÎ Ÿ"); }, "äöü àéî ÿ"},
        {"UCase cp1252 extras", [] { return UCase("š œ ž"); }, "Š Œ Ž"},
        {"LCase Extended-A", [] { return LCase("ŁÓDŹ ČEŠ"); }, "łódź češ"},
        {"UCase Cyrillic Greek", [] { return UCase("расход ως"); }, "РАСХОД ΩΣ"},
        {"LCase Cyrillic", [] { return LCase("ЁЖ"); }, "ёж"},
        {"UCase leaves signs", [] { return UCase("µ×÷ 5 m³/h"); }, "µ×÷ 5 M³/H"},
        {"UCase keeps malformed", [] { return UCase("a\xC3z"); }, "A\xC3Z"},
        {"Trim blanks only", [] { return Trim("  \tä b\t  "); }, "\tä b\t"},
        {"LTrim", [] { return LTrim("  ä  "); }, "ä  "},
        {"RTrim", [] { return RTrim("  ä  "); }, "  ä"},
        {"Trim all blanks", [] { return Trim("   "); }, ""},
    };
    for (const TextCase& c : cases) {
        EXPECT_EQ(c.call(), c.expected) << c.what;
    }
}

struct PositionCase {
    const char* what;
    std::function<int32_t()> call;
    int32_t expected;
};

TEST(VbString, SearchCountsCharacters) {
    const PositionCase cases[] = {
        {"InStr after umlaut", [] { return InStr("Grüße Grüße", "ße"); }, 4},
        {"InStr from start", [] { return InStr(5, "Grüße Grüße", "ße"); }, 10},
        {"InStr missing", [] { return InStr("Grüße", "x"); }, 0},
        {"InStr binary is case-sensitive", [] { return InStr("GRÜSSE", "ü"); }, 0},
        {"InStr text compare", [] { return InStr(1, "GRÜSSE", "ü", vbTextCompare); }, 3},
        {"InStr empty find", [] { return InStr(3, "abc", ""); }, 3},
        {"InStr empty find past end", [] { return InStr(5, "abc", ""); }, 0},
        {"InStr empty text", [] { return InStr("", ""); }, 0},
        {"InStr start past end", [] { return InStr(9, "abc", "c"); }, 0},
        {"InStr no match inside a character", [] { return InStr("ä", "\xA4"); }, 0},
        {"InStrRev last", [] { return InStrRev("äbcäbc", "äb"); }, 4},
        {"InStrRev within start", [] { return InStrRev("äbcäbc", "äbc", 5); }, 1},
        {"InStrRev text compare", [] { return InStrRev("Öl öl", "ÖL", -1, vbTextCompare); }, 4},
        {"InStrRev start past end", [] { return InStrRev("abc", "a", 4); }, 0},
        {"InStrRev empty find", [] { return InStrRev("abc", ""); }, 3},
        {"InStrRev empty text", [] { return InStrRev("", "a"); }, 0},
        {"Asc", [] { return Asc("€"); }, 128},
        {"Asc outside page", [] { return Asc("Ω"); }, 63},
        {"AscW", [] { return AscW("Ω"); }, 0x3A9},
    };
    for (const PositionCase& c : cases) {
        EXPECT_EQ(c.call(), c.expected) << c.what;
    }
}

TEST(VbString, ReplaceFollowsVb) {
    const TextCase cases[] = {
        {"all", [] { return Replace("ä-ä-ä", "ä", "ae"); }, "ae-ae-ae"},
        {"count", [] { return Replace("ä-ä-ä", "ä", "ae", 1, 2); }, "ae-ae-ä"},
        {"start drops the head", [] { return Replace("ä-ä-ä", "ä", "x", 3); }, "x-x"},
        {"text compare", [] { return Replace("Öl und öl", "öl", "Fett", 1, -1, vbTextCompare); },
         "Fett und Fett"},
        {"binary compare", [] { return Replace("Öl und öl", "öl", "Fett"); }, "Öl und Fett"},
        {"no overlap", [] { return Replace("aaa", "aa", "b"); }, "ba"},
        {"remove", [] { return Replace("a b c", " ", ""); }, "abc"},
        {"empty find", [] { return Replace("abc", "", "x"); }, "abc"},
        {"count 0", [] { return Replace("abc", "b", "x", 2, 0); }, "bc"},
        {"start past end", [] { return Replace("abc", "b", "x", 9); }, ""},
    };
    for (const TextCase& c : cases) {
        EXPECT_EQ(c.call(), c.expected) << c.what;
    }
}

TEST(VbString, EqualsNoCase) {
    EXPECT_TRUE(EqualsNoCase("TimeCritical", "timecritical"));
    EXPECT_TRUE(EqualsNoCase("Größe", "GRÖßE"));
    EXPECT_FALSE(EqualsNoCase("Größe", "GROSSE"));
    EXPECT_FALSE(EqualsNoCase("abc", "abcd"));
    EXPECT_FALSE(EqualsNoCase("\xC3", "\xC3\xA4")); // a malformed byte never equals a character
    EXPECT_TRUE(EqualsNoCase("", ""));
}

TEST(VbString, InvalidArgumentsRaiseError5) {
    const std::function<void()> calls[] = {
        [] { Left("a", -1); },
        [] { Right("a", -1); },
        [] { Mid("a", 0); },
        [] { Mid("a", 1, -1); },
        [] { InStr(0, "a", "a"); },
        [] { InStrRev("a", "a", 0); },
        [] { InStrRev("a", "a", -2); },
        [] { Space(-1); },
        [] { String(1, ""); },
        [] { Replace("a", "a", "b", 0); },
        [] { Replace("a", "a", "b", 1, -2); },
        [] { Chr(256); },
        [] { ChrW(0xD800); },
        [] { Asc(""); },
    };
    int index = 0;
    for (const auto& call : calls) {
        try {
            call();
            ADD_FAILURE() << "no error in call " << index;
        } catch (const ComError& e) {
            EXPECT_EQ(e.Number(), platform::com::errInvalidProcedureCall) << index;
        }
        ++index;
    }
}

} // namespace
} // namespace platform::os
