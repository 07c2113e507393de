#include "platform/com/ClassRegistry.h"

#include "platform/com/ComError.h"
#include "platform/com/Guid.h"

#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <string>

namespace platform::com {
namespace {

class NamedObject : public Object {
public:
    explicit NamedObject(std::string name) : m_Name(std::move(name)) {}
    std::string ClassName() const override { return m_Name; }

private:
    std::string m_Name;
};

ClassRegistry::Factory MakesNamed(const std::string& name) {
    return [name] { return std::make_shared<NamedObject>(name); };
}

class ClassRegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_Registry.Register("ctlReset", MakesNamed("ctlReset"));
        m_Registry.Register("DTMMain", MakesNamed("DTMMain"));
    }
    ClassRegistry m_Registry;
};

TEST_F(ClassRegistryTest, CreatesByProgIdWithoutRegardToCase) {
    const char* progIds[] = {"RX38T906_4_02.ctlReset", "rx38t906_4_02.CTLRESET", "RX38T906_4_02.ctlreset"};
    for (const char* progId : progIds) {
        EXPECT_TRUE(m_Registry.IsRegistered(progId)) << progId;
        auto object = m_Registry.Create(progId);
        ASSERT_NE(object, nullptr) << progId;
        EXPECT_EQ(object->ClassName(), "ctlReset");
        EXPECT_NE(object, m_Registry.Create(progId)) << "every call makes a new object";
    }
}

TEST_F(ClassRegistryTest, UnknownProgIdGivesNullOrError429) {
    // A bare class name is no ProgID: the prefix is part of it.
    const char* unknown[] = {"RX38T906_4_02.Nothing", "ctlReset", "", "RX38T906_4_02."};
    for (const char* progId : unknown) {
        EXPECT_FALSE(m_Registry.IsRegistered(progId)) << progId;
        EXPECT_EQ(m_Registry.TryCreate(progId), nullptr) << progId;
        try {
            m_Registry.Create(progId);
            ADD_FAILURE() << "no error for " << progId;
        } catch (const ComError& error) {
            EXPECT_EQ(error.Number(), 429);
            EXPECT_EQ(error.Description(), "ActiveX component can't create object");
        }
        EXPECT_EQ(m_Registry.ClassId(progId), "");
    }
}

TEST_F(ClassRegistryTest, FactoryThatMakesNothingCountsAsCannotCreate) {
    m_Registry.Register("Broken", [] { return std::shared_ptr<Object>(); });
    EXPECT_EQ(m_Registry.TryCreate("RX38T906_4_02.Broken"), nullptr);
    EXPECT_THROW(m_Registry.Create("RX38T906_4_02.Broken"), ComError);
}

TEST_F(ClassRegistryTest, ClassIdIsNameBasedAndMapsBack) {
    const std::string classId = m_Registry.ClassId("rx38t906_4_02.dtmmain");
    EXPECT_EQ(classId, NameBasedClassId("RX38T906_4_02.DTMMain")) << "the registered spelling is hashed";
    EXPECT_NE(classId, m_Registry.ClassId("RX38T906_4_02.ctlReset"));

    std::string bareLower = classId.substr(1, 36);
    for (char& c : bareLower) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    const std::string spellings[] = {classId, classId.substr(1, 36), bareLower};
    for (const auto& spelling : spellings) {
        EXPECT_EQ(m_Registry.ProgIdFromClassId(spelling), "RX38T906_4_02.DTMMain") << spelling;
    }
    EXPECT_EQ(m_Registry.ProgIdFromClassId(NewGuidString(true)), "");
    EXPECT_EQ(m_Registry.ProgIdFromClassId("not a guid"), "");
}

TEST_F(ClassRegistryTest, RegisteringAgainReplacesTheFactoryKeepingTheEntry) {
    EXPECT_FALSE(m_Registry.Register("CTLRESET", MakesNamed("fake")));
    EXPECT_EQ(m_Registry.Create("RX38T906_4_02.ctlReset")->ClassName(), "fake");
    EXPECT_EQ(m_Registry.ProgIds(),
              (std::vector<std::string>{"RX38T906_4_02.ctlReset", "RX38T906_4_02.DTMMain"}));
    EXPECT_TRUE(m_Registry.RegisterProgId("Other.Class", MakesNamed("other")));
    EXPECT_EQ(m_Registry.Create("other.class")->ClassName(), "other");
}

TEST_F(ClassRegistryTest, UnregisterRemovesOnlyThatClass) {
    const std::string mainId = m_Registry.ClassId("RX38T906_4_02.DTMMain");
    EXPECT_TRUE(m_Registry.Unregister("RX38T906_4_02.CTLRESET"));
    EXPECT_FALSE(m_Registry.Unregister("RX38T906_4_02.ctlReset"));
    EXPECT_FALSE(m_Registry.IsRegistered("RX38T906_4_02.ctlReset"));
    EXPECT_EQ(m_Registry.ProgIdFromClassId(mainId), "RX38T906_4_02.DTMMain");
    EXPECT_EQ(m_Registry.Create("RX38T906_4_02.DTMMain")->ClassName(), "DTMMain");
}

TEST_F(ClassRegistryTest, EmptyNameOrFactoryIsRefused) {
    EXPECT_THROW(m_Registry.Register("", MakesNamed("x")), ComError);
    EXPECT_THROW(m_Registry.RegisterProgId("", MakesNamed("x")), ComError);
    EXPECT_THROW(m_Registry.Register("NoFactory", nullptr), ComError);
    EXPECT_FALSE(m_Registry.IsRegistered("RX38T906_4_02.NoFactory"));
}

// Only code linked into the executable itself may register through a static object.
const ClassRegistrar g_TestRegistrar("ClassRegistryTestStatic", MakesNamed("static"));

TEST(ClassRegistryInstanceTest, ProcessWideRegistryTakesStaticRegistrations) {
    EXPECT_EQ(&ClassRegistry::Instance(), &ClassRegistry::Instance());
    auto object = ClassRegistry::Instance().Create("RX38T906_4_02.ClassRegistryTestStatic");
    EXPECT_EQ(object->ClassName(), "static");
}

} // namespace
} // namespace platform::com
