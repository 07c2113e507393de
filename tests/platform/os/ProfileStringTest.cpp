#include "platform/os/ProfileString.h"

#include "TempFolder.h"
#include "platform/os/TextFile.h"

#include <gtest/gtest.h>

namespace platform::os {
namespace {

// A settings file that exercises the profile-string rules where common INI parsers differ.
constexpr const char* kSettings = "; settings of the component\r\n"
                                  "orphan=before any section\r\n"
                                  "[TimeCritical]\r\n"
                                  "Trace = ExternalFile \r\n"
                                  "TraceFileSizeInMB=5\r\n"
                                  "\r\n"
                                  "[Advanced]\r\n"
                                  "\tDTMFeatures\t=\tKavrinMosuth\r\n"
                                  "Formula=a=b;c\r\n"
                                  "Quoted=\"x\"\r\n"
                                  "ViewCtrlsOffline=True\r\n"
                                  "viewctrlsoffline=False\r\n"
                                  "  ; indented comment=1\r\n"
                                  "NoEquals\r\n"
                                  "Empty=\r\n"
                                  "=nameless\r\n"
                                  "[EmptySection]\r\n"
                                  "[ Spaced ]\r\n"
                                  "k=v\r\n"
                                  "[advanced]\r\n"
                                  "Later=not read\r\n"
                                  "[Unclosed\r\n"
                                  "[Last]\n"
                                  "Key=no line end";

struct LookupCase {
    const char* section;
    const char* key;
    const char* expected; // read with the default "<default>"
};

TEST(ProfileText, LookupRules) {
    const ProfileText profile(kSettings);
    const LookupCase cases[] = {
        {"TimeCritical", "Trace", "ExternalFile"},     // trimmed, CR removed
        {"TIMECRITICAL", "TRACE", "ExternalFile"},     // case-insensitive names
        {" TimeCritical ", " Trace ", "ExternalFile"}, // names asked for are trimmed
        {"timecritical", "TraceFileSizeInMB", "5"},
        {"Advanced", "DTMFeatures", "KavrinMosuth"}, // tabs trimmed
        {"Advanced", "Formula", "a=b;c"},            // first "=" splits, ";" kept
        {"Advanced", "Quoted", "\"x\""},             // quotes kept
        {"Advanced", "ViewCtrlsOffline", "True"},    // first of two equal keys
        {"Advanced", "Empty", ""},                   // present but empty: not the default
        {"Advanced", "NoEquals", "<default>"},       // no value
        {"Advanced", "; indented comment", "<default>"},
        {"Advanced", "", "<default>"},
        {"Advanced", "Later", "<default>"}, // a later section of the same name is not read
        {"Spaced", "k", "v"},
        {"EmptySection", "k", "<default>"},
        {"Missing", "Trace", "<default>"},
        {"TimeCritical", "Missing", "<default>"},
        {"", "orphan", "<default>"},
        {"Last", "Key", "no line end"},
        {"Unclosed", "Key", "<default>"},
    };
    for (const LookupCase& c : cases) {
        EXPECT_EQ(profile.GetString(c.section, c.key, "<default>"), c.expected)
            << "[" << c.section << "] " << c.key;
    }
}

TEST(ProfileText, ListsSectionsOnceAndKeysOfTheFirstSection) {
    const ProfileText profile(kSettings);
    EXPECT_EQ(profile.SectionNames(),
              (std::vector<std::string>{"TimeCritical", "Advanced", "EmptySection", "Spaced", "Last"}));
    EXPECT_EQ(profile.KeyNames("ADVANCED"),
              (std::vector<std::string>{"DTMFeatures", "Formula", "Quoted", "ViewCtrlsOffline", "NoEquals",
                                        "Empty"}));
    EXPECT_TRUE(profile.KeyNames("EmptySection").empty());
    EXPECT_TRUE(profile.KeyNames("Missing").empty());
    EXPECT_TRUE(ProfileText("").SectionNames().empty());
    EXPECT_TRUE(ProfileText("a=b\nc=d").SectionNames().empty());
}

TEST(ProfileText, LongLinesAndValuesAreKeptWhole) {
    const std::string longValue(100000, 'v');
    const std::string longKey(70000, 'k');
    const std::string text = "[S]\n" + longKey + "=" + longValue + "\nafter=1\n";
    const ProfileText profile(text);
    EXPECT_EQ(profile.GetString("S", longKey), longValue);
    EXPECT_EQ(profile.GetString("S", "after"), "1");
    EXPECT_EQ(profile.GetString("S", std::string(300, 'x') + "=", "d"), "d");
}

TEST(ProfileText, SectionNamesWithUmlautsCompareIgnoringCase) {
    const ProfileText profile("[Größe]\nWert=ä\n");
    EXPECT_EQ(profile.GetString("GRÖSSE", "Wert", "d"), "d");
    EXPECT_EQ(profile.GetString("GRÖßE", "WERT", "d"), "ä");
}

TEST(ProfileText, DecodeProfileBytes) {
    EXPECT_EQ(DecodeProfileBytes("Gr\xF6\xDF"
                                 "e \x80"),
              "Größe €");
    EXPECT_EQ(DecodeProfileBytes("\xEF\xBB\xBFGr\xC3\xB6\xC3\x9F"
                                 "e"),
              "Größe");
    EXPECT_EQ(DecodeProfileBytes("\xEF\xBB\xBF"
                                 "a\xF6"),
              "aö"); // stray Windows-1252 byte in UTF-8 text
}

class ProfileFileTest : public ::testing::Test {
protected:
    test::TempFolder m_Folder;
    std::string m_File = m_Folder.File("DTM.ini");
};

TEST_F(ProfileFileTest, MissingFileGivesDefaultsAndEmptyLists) {
    EXPECT_EQ(GetProfileString(m_File, "TimeCritical", "Trace"), "");
    EXPECT_EQ(GetProfileString(m_File, "TimeCritical", "Trace", "off"), "off");
    EXPECT_TRUE(GetProfileSectionNames(m_File).empty());
    EXPECT_TRUE(GetProfileKeyNames(m_File, "TimeCritical").empty());
    EXPECT_EQ(GetProfileString(m_Folder.Path(), "A", "B", "d"), "d"); // a folder is no profile
}

TEST_F(ProfileFileTest, ReadsWindows1252AndSeesChangesAtOnce) {
    ASSERT_FALSE(WriteTextFile(m_File, "[Einheit]\nName=m³/h\n[Größe]\n", TextEncoding::Cp1252));
    std::string bytes;
    ASSERT_FALSE(ReadFileBytes(m_File, bytes));
    ASSERT_EQ(bytes, "[Einheit]\nName=m\xB3/h\n[Gr\xF6\xDF"
                     "e]\n");
    EXPECT_EQ(GetProfileString(m_File, "einheit", "name"), "m³/h");
    EXPECT_EQ(GetProfileSectionNames(m_File), (std::vector<std::string>{"Einheit", "Größe"}));
    EXPECT_EQ(GetProfileKeyNames(m_File, "EINHEIT"), (std::vector<std::string>{"Name"}));

    ASSERT_FALSE(WriteTextFile(m_File, "[Einheit]\nName=kg/h\n"));
    EXPECT_EQ(GetProfileString(m_File, "Einheit", "Name"), "kg/h");
}

} // namespace
} // namespace platform::os
