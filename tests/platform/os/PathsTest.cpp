#include "platform/os/Paths.h"

#include <gtest/gtest.h>

namespace platform::os {
namespace {

struct JoinCase {
    const char* folder;
    const char* relative;
    const char* expected;
};

TEST(Paths, JoinPathTurnsWindowsNamesIntoPaths) {
    const JoinCase cases[] = {
        {"/opt/dtm", "\\Resources\\DTM.ini", "/opt/dtm/Resources/DTM.ini"},
        {"/opt/dtm/", "\\Resources\\DTM.ini", "/opt/dtm/Resources/DTM.ini"},
        {"/opt/dtm", "Resources/DTM.ini", "/opt/dtm/Resources/DTM.ini"},
        {"/opt/dtm", "\\\\Resources\\\\\\DTM.ini", "/opt/dtm/Resources/DTM.ini"},
        {"/opt/dtm", "\\DataSets\\", "/opt/dtm/DataSets"},
        {"/opt/dtm", "", "/opt/dtm"},
        {"/", "\\TraceInfoFile.txt", "/TraceInfoFile.txt"},
        {"/", "", "/"},
        {"", "\\a.txt", "/a.txt"},
        {"", "a.txt", "a.txt"},
        {"rel", "a\\b", "rel/a/b"},
    };
    for (const JoinCase& c : cases) {
        EXPECT_EQ(JoinPath(c.folder, c.relative), c.expected) << c.folder << " + " << c.relative;
    }
}

TEST(Paths, InstallFolderCanBeSetAndReset) {
    const std::string defaultFolder = InstallFolder();
    EXPECT_FALSE(defaultFolder.empty());
    SetInstallFolder("/srv/tarvo/");
    EXPECT_EQ(InstallFolder(), "/srv/tarvo");
    EXPECT_EQ(InstallPath("\\Resources\\DTM.ini"), "/srv/tarvo/Resources/DTM.ini");
    SetInstallFolder("");
    EXPECT_EQ(InstallFolder(), defaultFolder);
}

TEST(Paths, ExecutableFolderIsWhereTheTestRuns) {
    const std::string folder = ExecutableFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.front(), '/');
}

struct ConfineCase {
    const char* name;
    bool accepted;
};

TEST(Paths, ConfinedPathRefusesNamesThatLeaveTheFolder) {
    const ConfineCase cases[] = {
        {"set1.ini", true},   {"Datensatz Größe €", true},
        {"...", true},        {"..x", true},
        {".hidden", true},    {"a:b", true},
        {"", false},          {".", false},
        {"..", false},        {"../etc/passwd", false},
        {"..\\..\\x", false}, {"/etc/passwd", false},
        {"sub/file", false},  {"sub\\file", false},
        {"a\tb", false},      {"a\nb", false},
        {"a\x7F", false},
    };
    for (const ConfineCase& c : cases) {
        const auto path = ConfinedPath("/opt/dtm/DataSets", c.name);
        EXPECT_EQ(path.has_value(), c.accepted) << c.name;
        if (path) {
            EXPECT_EQ(*path, std::string("/opt/dtm/DataSets/") + c.name);
        }
    }
    EXPECT_FALSE(ConfinedPath("/opt/dtm", std::string("a\0b", 3)).has_value());
}

} // namespace
} // namespace platform::os
