#include "platform/os/TextFile.h"

#include "TempFolder.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace platform::os {
namespace {

class TextFileTest : public ::testing::Test {
protected:
    test::TempFolder m_Folder;
    std::string m_File = m_Folder.File("TraceInfoFile.txt");
};

TEST_F(TextFileTest, AppendCreatesThenExtendsInWindows1252) {
    ASSERT_FALSE(AppendTextFile(m_File, "Größe 5 m³\r\n"));
    ASSERT_FALSE(AppendTextFile(m_File, "Ω\r\n"));
    std::string bytes;
    ASSERT_FALSE(ReadFileBytes(m_File, bytes));
    EXPECT_EQ(bytes, "Gr\xF6\xDF"
                     "e 5 m\xB3\r\n?\r\n");
    std::string text;
    ASSERT_FALSE(ReadTextFile(m_File, text));
    EXPECT_EQ(text, "Größe 5 m³\r\n?\r\n");
    std::uintmax_t size = 0;
    ASSERT_FALSE(FileSize(m_File, size));
    EXPECT_EQ(size, bytes.size());
}

TEST_F(TextFileTest, Utf8EncodingKeepsTheText) {
    ASSERT_FALSE(WriteTextFile(m_File, "Ω €", TextEncoding::Utf8));
    std::string text;
    ASSERT_FALSE(ReadTextFile(m_File, text, TextEncoding::Utf8));
    EXPECT_EQ(text, "Ω €");
}

TEST_F(TextFileTest, WriteReplacesWholeFileAndLeavesNoTemporary) {
    ASSERT_FALSE(WriteTextFile(m_File, "first version, longer\r\n"));
    ASSERT_FALSE(WriteTextFile(m_File, "second\r\n"));
    std::string text;
    ASSERT_FALSE(ReadTextFile(m_File, text));
    EXPECT_EQ(text, "second\r\n");
    std::vector<std::string> names;
    ASSERT_FALSE(ListFiles(m_Folder.Path(), names));
    EXPECT_EQ(names, std::vector<std::string>{"TraceInfoFile.txt"});
}

TEST_F(TextFileTest, DeleteAndExistence) {
    EXPECT_FALSE(FileExists(m_File));
    ASSERT_FALSE(WriteTextFile(m_File, "x"));
    EXPECT_TRUE(FileExists(m_File));
    EXPECT_FALSE(DeleteFile(m_File));
    EXPECT_FALSE(FileExists(m_File));
    EXPECT_EQ(DeleteFile(m_File), std::errc::no_such_file_or_directory);
}

// Every operation reports a failure instead of throwing or pretending success.
TEST_F(TextFileTest, ErrorsReachTheCaller) {
    const std::string inMissingFolder = m_Folder.File("no/such/folder/file.txt");
    std::string text = "stale";
    std::uintmax_t size = 7;
    EXPECT_EQ(AppendTextFile(inMissingFolder, "x"), std::errc::no_such_file_or_directory);
    EXPECT_EQ(WriteTextFile(inMissingFolder, "x"), std::errc::no_such_file_or_directory);
    EXPECT_EQ(ReadTextFile(inMissingFolder, text), std::errc::no_such_file_or_directory);
    EXPECT_EQ(text, "");
    EXPECT_EQ(FileSize(inMissingFolder, size), std::errc::no_such_file_or_directory);
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(FileSize(m_Folder.Path(), size), std::errc::is_a_directory);
    EXPECT_TRUE(AppendTextFile(m_Folder.Path(), "x")); // a folder cannot be appended to
    EXPECT_FALSE(FileExists(m_Folder.Path()));
    std::vector<std::string> names{"stale"};
    EXPECT_TRUE(ListFiles(m_Folder.File("missing"), names));
    EXPECT_TRUE(names.empty());
}

TEST_F(TextFileTest, ListFilesGivesRegularFilesSorted) {
    for (const char* name : {"b.ini", "A.ini", "ä.ini"}) {
        ASSERT_FALSE(WriteTextFile(m_Folder.File(name), "[x]"));
    }
    std::filesystem::create_directory(m_Folder.File("sub"));
    std::vector<std::string> names;
    ASSERT_FALSE(ListFiles(m_Folder.Path(), names));
    EXPECT_EQ(names, (std::vector<std::string>{"A.ini", "b.ini", "ä.ini"}));
}

} // namespace
} // namespace platform::os
