#include "platform/fdt/FdtChannelCollection.h"

#include "platform/com/ComError.h"

#include <gtest/gtest.h>

#include <memory>

namespace platform::fdt {
namespace {

class NamedChannel : public IFdtChannel {
public:
    explicit NamedChannel(std::string name) : m_Name(std::move(name)) {}
    std::string IFdtChannel_GetChannelPath() override { return m_Name; }
    std::string IFdtChannel_GetChannelParameters(const std::string&, const std::string&) override {
        return {};
    }
    bool IFdtChannel_SetChannelParameters(const std::string&, const std::string&,
                                          const std::string&) override {
        return false;
    }

private:
    std::string m_Name;
};

TEST(FdtChannelCollectionTest, ItemsCountFromOneInTheOrderAdded) {
    FdtChannelCollection channels;
    EXPECT_EQ(channels.Count(), 0);
    EXPECT_THROW(channels.Item(1), com::ComError);
    channels.Add(std::make_shared<NamedChannel>("a"));
    channels.Add(std::make_shared<NamedChannel>("b"));
    ASSERT_EQ(channels.Count(), 2);
    EXPECT_EQ(channels.Item(1)->IFdtChannel_GetChannelPath(), "a");
    EXPECT_EQ(channels.Item(2)->IFdtChannel_GetChannelPath(), "b");
    for (int32_t bad : {0, 3, -1}) {
        try {
            channels.Item(bad);
            ADD_FAILURE() << bad;
        } catch (const com::ComError& error) {
            EXPECT_EQ(error.Number(), com::errSubscriptOutOfRange);
        }
    }
    EXPECT_THROW(channels.Add(nullptr), com::ComError);
    EXPECT_EQ(channels.Count(), 2);
}

} // namespace
} // namespace platform::fdt
