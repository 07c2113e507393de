#include "platform/xml/XmlDocument.h"

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>
#include <unistd.h>

namespace platform::xml {
namespace {

struct ParseErrorCase {
    const char* name;
    const char* text;
    XmlErrorCode code;
    int32_t line;
    int32_t linepos;
    int32_t filepos;
    const char* srcText;
};

class XmlParseErrorTest : public ::testing::TestWithParam<ParseErrorCase> {};

TEST_P(XmlParseErrorTest, ReportsCodeLineAndPosition) {
    const ParseErrorCase& c = GetParam();
    XmlDocument doc;
    EXPECT_FALSE(doc.LoadXml(c.text));
    const XmlParseError& e = doc.ParseError();
    EXPECT_EQ(e.errorCode, static_cast<int32_t>(c.code));
    EXPECT_EQ(e.line, c.line);
    EXPECT_EQ(e.linepos, c.linepos);
    EXPECT_EQ(e.filepos, c.filepos);
    EXPECT_EQ(e.srcText, c.srcText);
    EXPECT_EQ(e.url, "");
    // The report of the parse error appends the next field directly after the reason.
    ASSERT_GE(e.reason.size(), 3u);
    EXPECT_EQ(e.reason.substr(e.reason.size() - 2), "\r\n");
    EXPECT_TRUE(doc.DocumentElement().IsNull());
}

INSTANTIATE_TEST_SUITE_P(
    Malformed, XmlParseErrorTest,
    ::testing::Values(
        ParseErrorCase{"MismatchedEndTag", "<a><b></a>", XmlErrorCode::Syntax, 1, 9, 8, "<a><b></a>"},
        ParseErrorCase{"MismatchOnThirdLineCrLf", "<r>\r\n<x>\r\n</r>", XmlErrorCode::Syntax, 3, 3, 12,
                       "</r>"},
        // Positions count characters: the two umlauts are four bytes but two positions.
        ParseErrorCase{"PositionInCharacters", "<r>\n  <n>\xC3\xA4\xC3\xB6</m>\n</r>", XmlErrorCode::Syntax,
                       2, 10, 13, "  <n>\xC3\xA4\xC3\xB6</m>"},
        ParseErrorCase{"AttributeWithoutValue", "<?xml version='1.0'?>\n<r>\n  <x y=\"1\" z></x>\n</r>",
                       XmlErrorCode::Syntax, 3, 14, 39, "  <x y=\"1\" z></x>"},
        ParseErrorCase{"UnquotedAttribute", "<a b=1/>", XmlErrorCode::Syntax, 1, 6, 5, "<a b=1/>"},
        ParseErrorCase{"NameStartsWithDigit", "<r>\n<1x/></r>", XmlErrorCode::Syntax, 2, 2, 5, "<1x/></r>"},
        ParseErrorCase{"UnclosedAtEnd", "<r>\n text", XmlErrorCode::Syntax, 2, 6, 9, " text"},
        ParseErrorCase{"UnterminatedCData", "<r><![CDATA[abc</r>", XmlErrorCode::Syntax, 1, 13, 12,
                       "<r><![CDATA[abc</r>"},
        ParseErrorCase{"Empty", "", XmlErrorCode::NoDocumentElement, 1, 1, 0, ""},
        ParseErrorCase{"OnlyComment", "<!-- c -->", XmlErrorCode::NoDocumentElement, 1, 11, 10, "<!-- c -->"},
        ParseErrorCase{"SecondDocumentElement", "<a/>\n  <b/>", XmlErrorCode::MultipleDocumentElements, 2, 3,
                       7, "  <b/>"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(XmlParseError, GoodLoadClearsTheFormerError) {
    XmlDocument doc;
    ASSERT_FALSE(doc.LoadXml("<a>"));
    ASSERT_TRUE(doc.LoadXml("<a/>"));
    EXPECT_EQ(doc.ParseError().errorCode, 0);
    EXPECT_EQ(doc.ParseError().reason, "");
    EXPECT_EQ(doc.ParseError().line, 0);
    EXPECT_EQ(doc.DocumentElement().NodeName(), "a");
}

// Documents from outside must never pull in a DTD: no entity expansion, no external fetch.
struct DtdCase {
    const char* name;
    const char* text;
    int32_t line;
};

class XmlDtdTest : public ::testing::TestWithParam<DtdCase> {};

TEST_P(XmlDtdTest, DoctypeIsRefused) {
    XmlDocument doc;
    EXPECT_FALSE(doc.LoadXml(GetParam().text));
    const XmlParseError& e = doc.ParseError();
    EXPECT_EQ(e.errorCode, static_cast<int32_t>(XmlErrorCode::DtdProhibited));
    EXPECT_EQ(e.reason, "DTD is prohibited\r\n");
    EXPECT_EQ(e.line, GetParam().line);
    EXPECT_EQ(e.linepos, 1);
    EXPECT_EQ(e.srcText.substr(0, 9), "<!DOCTYPE");
    EXPECT_TRUE(doc.DocumentElement().IsNull());
    EXPECT_EQ(doc.Xml(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Doctype, XmlDtdTest,
    ::testing::Values(
        DtdCase{"BillionLaughs",
                "<?xml version=\"1.0\"?>\n"
                "<!DOCTYPE lolz [\n"
                " <!ENTITY lol \"lol\">\n"
                " <!ENTITY lol1 \"&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;\">\n"
                " <!ENTITY lol2 \"&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;\">\n"
                " <!ENTITY lol3 \"&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;\">\n"
                "]>\n"
                "<lolz>&lol3;</lolz>",
                2},
        DtdCase{"ExternalEntity", "<!DOCTYPE r [<!ENTITY xxe SYSTEM \"file:///etc/passwd\">]><r>&xxe;</r>",
                1},
        DtdCase{"ExternalDtd", "<?xml version=\"1.0\"?>\r\n<!DOCTYPE r SYSTEM \"http://x/r.dtd\"><r/>", 2},
        DtdCase{"PlainDoctype", "<!-- about -->\n<!DOCTYPE r>\n<r/>", 2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(XmlEntities, UndeclaredEntityStaysLiteralText) {
    XmlDocument doc;
    ASSERT_TRUE(doc.LoadXml("<r>&xxe;&amp;&#x41;</r>"));
    EXPECT_EQ(doc.DocumentElement().Text(), "&xxe;&A");
}

class XmlFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_Dir = std::filesystem::temp_directory_path() /
                ("xmlfiletest_" + std::to_string(::getpid()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(m_Dir);
    }
    void TearDown() override { std::filesystem::remove_all(m_Dir); }

    std::string Write(const std::string& name, const std::string& bytes) {
        std::string path = (m_Dir / name).string();
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    std::filesystem::path m_Dir;
};

struct EncodingCase {
    const char* name;
    std::string bytes;
    const char* expectedText; // UTF-8
};

class XmlEncodingTest : public XmlFileTest, public ::testing::WithParamInterface<EncodingCase> {};

TEST_P(XmlEncodingTest, TextComesOutAsUtf8) {
    XmlDocument doc;
    std::string path = Write("doc.xml", GetParam().bytes);
    ASSERT_TRUE(doc.Load(path)) << doc.ParseError().reason;
    EXPECT_EQ(doc.DocumentElement().GetAttribute("t"), GetParam().expectedText);
    EXPECT_EQ(doc.DocumentElement().Text(), GetParam().expectedText);
    EXPECT_EQ(doc.ParseError().url, path);
}

INSTANTIATE_TEST_SUITE_P(
    Files, XmlEncodingTest,
    ::testing::Values(
        EncodingCase{"Latin1",
                     "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r t=\"\xE4\xB5\">\xE4\xB5</r>",
                     "\xC3\xA4\xC2\xB5"},
        // Windows files that say ISO-8859-1 often hold Windows-1252 characters such as the euro sign.
        EncodingCase{"Latin1DeclaredHoldsEuro",
                     "<?xml version='1.0' encoding='iso-8859-1'?><r t='\x80'>\x80</r>", "\xE2\x82\xAC"},
        EncodingCase{"Windows1252",
                     "<?xml version=\"1.0\" encoding=\"windows-1252\"?><r t=\"\x93q\x94\">\x93q\x94</r>",
                     "\xE2\x80\x9Cq\xE2\x80\x9D"},
        EncodingCase{"Utf8Declared",
                     "<?xml version=\"1.0\" encoding=\"UTF-8\"?><r t=\"\xC3\xA4\">\xC3\xA4</r>", "\xC3\xA4"},
        EncodingCase{"Utf8Bom", "\xEF\xBB\xBF<r t=\"\xC3\xA4\">\xC3\xA4</r>", "\xC3\xA4"},
        EncodingCase{"Utf16LeBom",
                     std::string("\xFF\xFE<\0r\0 \0t\0=\0'\0\xE4\0'\0>\0\xE4\0<\0/\0r\0>\0", 30),
                     "\xC3\xA4"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(XmlFileTest, Latin1ErrorPositionCountsCharacters) {
    XmlDocument doc;
    std::string path =
        Write("bad.xml", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<r>\xE4\xE4</x></r>");
    EXPECT_FALSE(doc.Load(path));
    EXPECT_EQ(doc.ParseError().line, 2);
    EXPECT_EQ(doc.ParseError().linepos, 8);
    EXPECT_EQ(doc.ParseError().srcText, "<r>\xC3\xA4\xC3\xA4</x></r>");
    EXPECT_EQ(doc.ParseError().url, path);
}

TEST_F(XmlFileTest, MissingFileAndUnknownEncodingAreReported) {
    XmlDocument doc;
    std::string missing = (m_Dir / "none.xml").string();
    EXPECT_FALSE(doc.Load(missing));
    EXPECT_EQ(doc.ParseError().errorCode, static_cast<int32_t>(XmlErrorCode::FileNotFound));
    EXPECT_EQ(doc.ParseError().url, missing);
    EXPECT_FALSE(doc.ParseError().reason.empty());

    EXPECT_FALSE(doc.Load(m_Dir.string()));
    EXPECT_EQ(doc.ParseError().errorCode, static_cast<int32_t>(XmlErrorCode::FileUnreadable));

    EXPECT_FALSE(doc.Load(Write("enc.xml", "<?xml version=\"1.0\" encoding=\"x-nonsense\"?><r/>")));
    EXPECT_EQ(doc.ParseError().errorCode, static_cast<int32_t>(XmlErrorCode::UnsupportedEncoding));
    EXPECT_NE(doc.ParseError().reason.find("x-nonsense"), std::string::npos);
}

TEST_F(XmlFileTest, SaveWritesUtf8WithDeclarationAndLoadsBack) {
    XmlDocument doc;
    ASSERT_TRUE(doc.Load(
        Write("in.xml",
              "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<!-- c -->\n<r a=\"\xE4\">x\xB5<e/></r>")));
    std::string out = (m_Dir / "out.xml").string();
    ASSERT_TRUE(doc.Save(out)) << doc.LastError();
    EXPECT_EQ(
        Read(out),
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- c -->\n<r a=\"\xC3\xA4\">x\xC2\xB5<e/></r>\n");

    XmlDocument again;
    ASSERT_TRUE(again.Load(out));
    EXPECT_EQ(again.DocumentElement().GetAttribute("a"), "\xC3\xA4");
    EXPECT_EQ(again.DocumentElement().Text(), "x\xC2\xB5");
}

TEST_F(XmlFileTest, SaveToUnwritablePathFails) {
    XmlDocument doc;
    ASSERT_TRUE(doc.LoadXml("<r/>"));
    EXPECT_FALSE(doc.Save((m_Dir / "no" / "such" / "dir.xml").string()));
    EXPECT_FALSE(doc.LastError().empty());
}

// Serialised text must load back to the same serialised text.
class XmlRoundTripTest : public ::testing::TestWithParam<const char*> {};

TEST_P(XmlRoundTripTest, XmlLoadsBackUnchanged) {
    XmlDocument doc;
    ASSERT_TRUE(doc.LoadXml(GetParam()));
    std::string once = doc.Xml();
    XmlDocument again;
    ASSERT_TRUE(again.LoadXml(once)) << once;
    EXPECT_EQ(again.Xml(), once);
}

INSTANTIATE_TEST_SUITE_P(Texts, XmlRoundTripTest,
                         ::testing::Values("<r/>", "<?xml version=\"1.0\"?><r><a x=\"1\"/>t</r>",
                                           "<r a=\"&lt;&amp;&gt;&quot;'\">&lt;&amp;&gt;\"'</r>",
                                           "<r a=\"line1&#10;line2&#9;x&#13;\"/>",
                                           "<r><![CDATA[a]]]]><![CDATA[>b]]></r>", "<r>]]&gt;</r>",
                                           "<!-- c --><?pi data?><r><!--in--><?p x?></r>",
                                           "<fdt:FDT xmlns:fdt=\"x-schema:FDTSchema.xml\"><fdt:A/></fdt:FDT>",
                                           "<r>\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80</r>"));

TEST(XmlSerialise, BlankOnlyTextSurvivesButIndentationIsDropped) {
    XmlDocument doc;
    ASSERT_TRUE(doc.LoadXml("<r>\n  <v>  </v>\n</r>"));
    EXPECT_EQ(doc.DocumentElement().ChildNodes().size(), 1u);
    EXPECT_EQ(doc.SelectSingleNode("/r/v").Text(), "  ");
    ASSERT_TRUE(doc.SelectSingleNode("/r/v").SetText(" "));
    XmlDocument again;
    ASSERT_TRUE(again.LoadXml(doc.Xml()));
    EXPECT_EQ(again.SelectSingleNode("/r/v").Text(), " ");
}

TEST(XmlSerialise, DocumentLinesEndWithCrLfAndElementsAreRaw) {
    XmlDocument doc;
    ASSERT_TRUE(doc.LoadXml("<?xml version=\"1.0\"?>\n<r>\n  <a x='1'/>\n  <b>t</b>\n</r>"));
    EXPECT_EQ(doc.Xml(), "<?xml version=\"1.0\"?>\r\n<r><a x=\"1\"/><b>t</b></r>\r\n");
    EXPECT_EQ(doc.DocumentElement().Xml(), "<r><a x=\"1\"/><b>t</b></r>");
    EXPECT_EQ(doc.DocumentElement().Attributes().size(), 0u);
    EXPECT_EQ(doc.SelectSingleNode("//a/@x").Xml(), "x=\"1\"");
}

TEST(XmlDocumentHandle, CopiesShareOneDocumentAndNodesOutliveIt) {
    XmlNode element;
    {
        XmlDocument doc;
        ASSERT_TRUE(doc.LoadXml("<r><a>t</a></r>"));
        XmlDocument copy = doc;
        ASSERT_TRUE(copy.LoadXml("<s><b>u</b></s>"));
        EXPECT_EQ(doc.DocumentElement().NodeName(), "s");
        element = doc.SelectSingleNode("/s/b");
    }
    EXPECT_EQ(element.Text(), "u");
    EXPECT_EQ(element.ParentNode().NodeName(), "s");
    EXPECT_EQ(element.OwnerDocument().DocumentElement().NodeName(), "s");
}

TEST(XmlDocumentHandle, ReloadLeavesOldNodeHandlesUsable) {
    XmlDocument doc;
    ASSERT_TRUE(doc.LoadXml("<r><a>t</a></r>"));
    XmlNode old = doc.SelectSingleNode("/r/a");
    ASSERT_FALSE(doc.LoadXml("<broken"));
    EXPECT_TRUE(doc.DocumentElement().IsNull());
    EXPECT_EQ(old.Text(), "t");
    EXPECT_EQ(old.ParentNode().NodeName(), "r");
}

TEST(XmlDocumentBuild, CreateElementAndAppend) {
    XmlDocument doc;
    XmlNode root = doc.CreateElement("FDT");
    ASSERT_FALSE(root.IsNull());
    EXPECT_TRUE(root.ParentNode().IsNull());
    EXPECT_EQ(doc.Xml(), "");
    XmlNode placed = doc.AppendChild(root);
    EXPECT_EQ(placed, root);
    EXPECT_EQ(doc.DocumentElement(), root);
    EXPECT_TRUE(root.AppendElement("fdt:DtmInfo").SetAttribute("name", "x"));
    EXPECT_TRUE(doc.AppendChild(doc.CreateElement("second")).IsNull());
    EXPECT_TRUE(doc.CreateElement("bad name").IsNull());
    EXPECT_TRUE(doc.CreateElement("").IsNull());
    EXPECT_EQ(doc.Xml(), "<FDT><fdt:DtmInfo name=\"x\"/></FDT>\r\n");
    EXPECT_EQ(doc.SelectNodes("/*").size(), 1u);
    EXPECT_EQ(doc.SelectSingleNode("/*[1]"), root);
}

} // namespace
} // namespace platform::xml
