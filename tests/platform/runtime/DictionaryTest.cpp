#include "platform/runtime/Dictionary.h"

#include "platform/runtime/DTMContext.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform::runtime {
namespace {

namespace fs = std::filesystem;

std::string DictionaryXml(const std::string& tag, const std::string& saved) {
    return "<dictionary>"
           "<parameters>"
           "<entry key=\"PHYS/TAG_DESC\" label=\"" +
           tag +
           "\" description=\"\" help=\"h\"/>"
           "<entry key=\"~/Tag\" label=\"T\" description=\"d\" help=\"h\" cmdErrList=\"0:ok\"/>"
           "</parameters>"
           "<keys><entry key=\"k_saved\" text=\"" +
           saved +
           "\"/></keys>"
           "<units><entry key=\"unit_1001\" text=\"\xC2\xB0"
           "C\"/></units>"
           "</dictionary>";
}

// An installation folder of its own with an English and a German dictionary.
class DictionaryFixture : public ::testing::Test {
protected:
    DictionaryFixture() {
        folder = fs::temp_directory_path() /
                 ("runtime_dictionary_" + std::to_string(::getpid()) + "_" +
                  std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(folder);
        fs::create_directories(folder / "Dictionary");
        Write("DTMDictionary1033.xml", DictionaryXml("Tag", "Saved"));
        Write("DTMDictionary1031.xml", DictionaryXml("Messstellenkennzeichen", "Gespeichert"));
        Write("DTMDictionary1036.xml", "<dictionary><broken></dictionary>");
        context->InstallFolder(folder.string());
    }
    ~DictionaryFixture() override { fs::remove_all(folder); }

    void Write(const std::string& name, const std::string& text) {
        std::ofstream(folder / "Dictionary" / name, std::ios::binary) << text;
    }

    fs::path folder;
    std::shared_ptr<DTMContext> context = std::make_shared<DTMContext>();
    Dictionary& dictionary() { return context->Dictionary(); }
};

TEST_F(DictionaryFixture, NothingBeforeLoad) {
    EXPECT_FALSE(dictionary().Document().has_value());
    EXPECT_FALSE(dictionary().SetLanguage(9)); // no name known yet
    EXPECT_TRUE(dictionary().GetNode("keys").IsNull());
    EXPECT_TRUE(dictionary().GetValue("keys", "k_saved", "text").IsEmpty());
}

TEST_F(DictionaryFixture, LoadTakesTheGuiLanguageAndSwitches) {
    context->GUIManager().LanguageId(1031);
    ASSERT_TRUE(dictionary().Load(*context, "DTMDictionary"));
    EXPECT_TRUE(dictionary().Document().has_value());
    EXPECT_EQ(dictionary().LanguageId(), 1031);
    EXPECT_EQ(dictionary().GetValue("keys", "k_saved", "text"), com::Variant("Gespeichert"));

    // Switching: full ids, bare primary ids, the language already loaded, and ones that fail.
    struct Case {
        int32_t languageId;
        bool result;
        int32_t loaded;
        std::string saved;
    };
    const std::vector<Case> cases = {
        {9, true, 1033, "Saved"},           // primary English finds 1033
        {1033, true, 1033, "Saved"},        // already loaded
        {7, true, 1031, "Gespeichert"},     // primary German finds 1031
        {2055, false, 1031, "Gespeichert"}, // Swiss German has no file: the current one stays
        {1036, false, 1031, "Gespeichert"}, // a file that does not parse: the current one stays
        {1033, true, 1033, "Saved"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(dictionary().SetLanguage(c.languageId, false), c.result) << c.languageId;
        EXPECT_EQ(dictionary().LanguageId(), c.loaded) << c.languageId;
        EXPECT_EQ(dictionary().GetValue("keys", "k_saved", "text"), com::Variant(c.saved)) << c.languageId;
    }
}

TEST_F(DictionaryFixture, LoadFallsBackToEnglishAndRefusesNamesLeavingTheFolder) {
    context->GUIManager().LanguageId(1049); // no Russian dictionary
    ASSERT_TRUE(dictionary().Load(*context, "DTMDictionary"));
    EXPECT_EQ(dictionary().LanguageId(), 1033);

    for (const char* name : {"../DTMDictionary", "sub/DTMDictionary", "", "Missing"}) {
        EXPECT_FALSE(dictionary().Load(*context, name)) << name;
        EXPECT_EQ(dictionary().LanguageId(), 1033) << name; // the loaded document stays
    }
    EXPECT_EQ(dictionary().FilePath("DTMDictionary", 1033),
              (folder / "Dictionary" / "DTMDictionary1033.xml").string());
}

TEST_F(DictionaryFixture, NoEntryIsNotAnEmptyText) {
    ASSERT_TRUE(dictionary().Load(*context, "DTMDictionary"));
    struct Case {
        std::string section, key, attribute;
        std::optional<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"parameters", "PHYS/TAG_DESC", "label", "Tag"},
        {"parameters", "PHYS/TAG_DESC", "description", ""},               // present and empty
        {"parameters", "PHYS/TAG_DESC", "valueList", std::nullopt},       // no such attribute
        {"parameters", "PHYS/NOPE", "label", std::nullopt},               // no such entry
        {"parameters", "phys/tag_desc", "label", std::nullopt},           // keys are exact
        {"parameters_manu_spec", "PHYS/TAG_DESC", "label", std::nullopt}, // no such section
        {"parameters", "~/Tag", "cmdErrList", "0:ok"},
        {"units", "unit_1001", "text",
         "\xC2\xB0"
         "C"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.section + " " + c.key + " " + c.attribute);
        EXPECT_EQ(dictionary().TryGetValue(c.section, c.key, c.attribute), c.expected);
        const com::Variant value = dictionary().GetValue(c.section, c.key, c.attribute);
        if (c.expected) {
            EXPECT_EQ(value, com::Variant(*c.expected));
        } else {
            EXPECT_TRUE(value.IsEmpty());
        }
    }
    const xml::XmlNode units = dictionary().GetNode("units");
    ASSERT_FALSE(units.IsNull());
    EXPECT_FALSE(dictionary().GetChildNode(units, "unit_1001").IsNull());
    EXPECT_TRUE(dictionary().GetChildNode(units, "unit_1002").IsNull());
    EXPECT_EQ(dictionary().GetValue(units, "unit_1001", "text"), com::Variant("\xC2\xB0"
                                                                              "C"));
    EXPECT_TRUE(dictionary().GetChildNode(xml::XmlNode(), "unit_1001").IsNull());
}

} // namespace
} // namespace platform::runtime
