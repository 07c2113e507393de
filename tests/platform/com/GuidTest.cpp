#include "platform/com/Guid.h"

#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <string>

namespace platform::com {
namespace {

bool IsUpperHexForm(const std::string& text) {
    for (char c : text) {
        if (std::islower(static_cast<unsigned char>(c))) {
            return false;
        }
    }
    return IsGuidText(text);
}

TEST(GuidTest, NewGuidHasRegistryFormWithAndWithoutBraces) {
    const std::string braced = NewGuidString(true);
    ASSERT_EQ(braced.size(), 38u);
    EXPECT_EQ(braced.front(), '{');
    EXPECT_EQ(braced.back(), '}');
    EXPECT_TRUE(IsUpperHexForm(braced)) << braced;

    const std::string bare = NewGuidString(false);
    ASSERT_EQ(bare.size(), 36u);
    EXPECT_TRUE(IsUpperHexForm(bare)) << bare;
    EXPECT_EQ(bare[14], '4') << "a random GUID is version 4: " << bare;
}

TEST(GuidTest, NewGuidsAreDistinct) {
    std::set<std::string> seen;
    for (int i = 0; i < 1000; ++i) {
        EXPECT_TRUE(seen.insert(NewGuidString(false)).second);
    }
}

TEST(GuidTest, NameBasedClassIdIsStableAcrossBuilds) {
    // Pinned: stored projects refer to classes by these ids, so the namespace and hashing must never change.
    EXPECT_EQ(NameBasedClassId("RX38T906_4_02.DTMMain"), "{75F0A753-FF21-5461-AB9D-A92664DA098A}");
    EXPECT_EQ(NameBasedClassId("RX38T906_4_02.DTMMain", false), "75F0A753-FF21-5461-AB9D-A92664DA098A");
}

TEST(GuidTest, NameBasedClassIdIsVersion5AndDistinctPerName) {
    const char* names[] = {"RX38T906_4_02.A", "RX38T906_4_02.B", "rx38t906_4_02.a", "", "RX38T906_4_02.A "};
    std::set<std::string> ids;
    for (const char* name : names) {
        const std::string id = NameBasedClassId(name, false);
        EXPECT_TRUE(IsUpperHexForm(id)) << name;
        EXPECT_EQ(id[14], '5') << name;
        EXPECT_EQ(id, NameBasedClassId(name, false)) << "same name, same id: " << name;
        ids.insert(id);
    }
    EXPECT_EQ(ids.size(), std::size(names));
}

struct GuidTextCase {
    const char* text;
    bool valid;
    const char* normalized;
};

TEST(GuidTest, IsGuidTextAndNormalize) {
    const GuidTextCase cases[] = {
        {"{0A1B2C3D-4E5F-6789-ABCD-EF0123456789}", true, "0A1B2C3D-4E5F-6789-ABCD-EF0123456789"},
        {"0a1b2c3d-4e5f-6789-abcd-ef0123456789", true, "0A1B2C3D-4E5F-6789-ABCD-EF0123456789"},
        {"{0A1B2C3D-4E5F-6789-ABCD-EF0123456789", false, ""},
        {"0A1B2C3D-4E5F-6789-ABCD-EF0123456789}", false, ""},
        {"(0A1B2C3D-4E5F-6789-ABCD-EF0123456789)", false, ""},
        {" 0A1B2C3D-4E5F-6789-ABCD-EF012345678", false, ""},
        {"0A1B2C3D-4E5F-6789-ABCD-EF012345678G", false, ""},
        {"0A1B2C3D4-E5F-6789-ABCD-EF0123456789", false, ""},
        {"0A1B2C3D-4E5F-6789-ABCD-EF01234567890", false, ""},
        {"0A1B2C3D4E5F6789ABCDEF0123456789", false, ""},
        {"", false, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsGuidText(c.text), c.valid) << c.text;
        EXPECT_EQ(NormalizeGuidText(c.text), c.normalized) << c.text;
    }
}

} // namespace
} // namespace platform::com
