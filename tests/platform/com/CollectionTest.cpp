#include "platform/com/Collection.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace platform::com {
namespace {

std::vector<std::string> Items(const Collection<std::string>& collection) {
    return std::vector<std::string>(collection.begin(), collection.end());
}

// "a" (key "KA"), "b" (no key), "c" (key "kc").
class CollectionTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_Items.Add("a", "KA");
        m_Items.Add("b");
        m_Items.Add("c", "kc");
    }
    Collection<std::string> m_Items;
};

TEST_F(CollectionTest, IndexIsOneBasedAndKeysIgnoreCase) {
    EXPECT_EQ(m_Items.Count(), 3);
    EXPECT_EQ(m_Items.Item(1), "a");
    EXPECT_EQ(m_Items.Item(2), "b");
    EXPECT_EQ(m_Items.Item(3), "c");
    EXPECT_EQ(m_Items.Item("ka"), "a");
    EXPECT_EQ(m_Items.Item("KC"), "c");
    EXPECT_TRUE(m_Items.Exists("Ka"));
    EXPECT_FALSE(m_Items.Exists("b"));
    EXPECT_EQ(m_Items.KeyOf(1), "KA");
    EXPECT_EQ(m_Items.KeyOf(2), std::nullopt);
    EXPECT_EQ(Items(m_Items), (std::vector<std::string>{"a", "b", "c"}));
}

struct PlaceCase {
    const char* name;
    CollectionPosition before;
    CollectionPosition after;
    std::vector<std::string> expected;
};

TEST_F(CollectionTest, AddBeforeOrAfterIndexOrKey) {
    const PlaceCase cases[] = {
        {"at end", {}, {}, {"a", "b", "c", "x"}},      {"before 1", 1, {}, {"x", "a", "b", "c"}},
        {"before 3", 3, {}, {"a", "b", "x", "c"}},     {"after 3", {}, 3, {"a", "b", "c", "x"}},
        {"after 1", {}, 1, {"a", "x", "b", "c"}},      {"before key", "KC", {}, {"a", "b", "x", "c"}},
        {"after key", {}, "ka", {"a", "x", "b", "c"}},
    };
    for (const auto& c : cases) {
        Collection<std::string> items = m_Items;
        items.Add("x", "kx", c.before, c.after);
        EXPECT_EQ(Items(items), c.expected) << c.name;
        EXPECT_EQ(items.Item("KX"), "x") << c.name << ": the key map follows the move";
        EXPECT_EQ(items.Item("kc"), "c") << c.name;
    }
}

struct ErrorCase {
    const char* name;
    std::function<void(Collection<std::string>&)> call;
    int32_t number;
};

TEST_F(CollectionTest, ErrorsFollowVbAndChangeNothing) {
    using C = Collection<std::string>;
    const ErrorCase cases[] = {
        {"Item(0)", [](C& c) { c.Item(0); }, 9},
        {"Item(Count + 1)", [](C& c) { c.Item(4); }, 9},
        {"Item(-1)", [](C& c) { c.Item(-1); }, 9},
        {"Item(unknown key)", [](C& c) { c.Item("b"); }, 5},
        {"Remove(0)", [](C& c) { c.Remove(0); }, 9},
        {"Remove(unknown key)", [](C& c) { c.Remove("zz"); }, 5},
        {"KeyOf(4)", [](C& c) { c.KeyOf(4); }, 9},
        {"Add duplicate key", [](C& c) { c.Add("x", "kA"); }, 457},
        {"Add before and after", [](C& c) { c.Add("x", "kx", 1, 2); }, 5},
        {"Add before 0", [](C& c) { c.Add("x", "kx", 0); }, 9},
        {"Add after Count + 1", [](C& c) { c.Add("x", "kx", {}, 4); }, 9},
        {"Add before unknown key", [](C& c) { c.Add("x", "kx", "nope"); }, 5},
    };
    for (const auto& c : cases) {
        Collection<std::string> items = m_Items;
        try {
            c.call(items);
            ADD_FAILURE() << c.name << ": no error";
        } catch (const ComError& error) {
            EXPECT_EQ(error.Number(), c.number) << c.name;
        }
        EXPECT_EQ(Items(items), (std::vector<std::string>{"a", "b", "c"})) << c.name;
        EXPECT_FALSE(items.Exists("kx")) << c.name;
    }
}

TEST_F(CollectionTest, RemoveRenumbersAndFreesTheKey) {
    m_Items.Remove(1);
    EXPECT_EQ(m_Items.Item(1), "b");
    EXPECT_FALSE(m_Items.Exists("ka"));
    m_Items.Add("a2", "KA");
    m_Items.Remove("KC");
    EXPECT_EQ(Items(m_Items), (std::vector<std::string>{"b", "a2"}));
    m_Items.Clear();
    EXPECT_EQ(m_Items.Count(), 0);
    EXPECT_FALSE(m_Items.Exists("ka"));
}

TEST_F(CollectionTest, CopiesAreIndependent) {
    Collection<std::string> copy = m_Items;
    copy.Item("ka") = "changed";
    copy.Remove("kc");
    EXPECT_EQ(m_Items.Item("KA"), "a");
    EXPECT_EQ(m_Items.Item("kc"), "c");
    Collection<std::string> moved = std::move(copy);
    EXPECT_EQ(moved.Item("KA"), "changed");
    EXPECT_FALSE(moved.Exists("kc"));
}

TEST(CollectionOfObjectsTest, HoldsSharedItems) {
    Collection<std::shared_ptr<int>> items;
    auto value = std::make_shared<int>(7);
    items.Add(value, "seven");
    *items.Item("SEVEN") = 8;
    EXPECT_EQ(*value, 8);
    int sum = 0;
    for (const auto& item : items) {
        sum += *item;
    }
    EXPECT_EQ(sum, 8);
}

} // namespace
} // namespace platform::com
