// SlaveBusParamSetFixture: the real flowmeter model with the facade's channels and slave parameter set
// handler, with helpers to read the set's three forms and the channels, and the trace files switched on when
// asked.
#pragma once

#include "datamodel/DataModelHelpers.h"
#include "datamodel/TraceHelpers.h"
#include "dtm/FacadeSeams.h"
#include "dtm/SlaveBusParamSet.h"
#include "dtm/clsChannel.h"
#include "platform/os/Paths.h"
#include "platform/os/TextFile.h"
#include "platform/runtime/ProfibusChannelParameter.h"
#include "tests/blocks/tables/BuiltModelFixture.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace dtm::testing {

// The default set and its parts.
inline const std::string DefaultSet =
    "002C0000000000000000000000000000000C00640A00B7D200000000000C4284080541848541848500020002";
inline const std::string DefaultHeader = DefaultSet.substr(0, 56);
inline const std::string DefaultTail = "00020002";

// A set made of the default header, the configuration identifiers and a tail, with both lengths right.
inline std::string MakeSet(const std::string& cfg, const std::string& tail = DefaultTail) {
    char cfgLen[8];
    std::snprintf(cfgLen, sizeof cfgLen, "%04X", static_cast<unsigned>(cfg.size() / 2 + 2));
    std::string text = DefaultHeader + cfgLen + cfg + tail;
    char setLen[8];
    std::snprintf(setLen, sizeof setLen, "%04X", static_cast<unsigned>(text.size() / 2));
    return setLen + text.substr(4);
}

struct ChannelState {
    bool active;
    int16_t bitOffset;
    bool operator==(const ChannelState&) const = default;
};
using ChannelStates = std::array<ChannelState, 10>;

inline void PrintTo(const ChannelState& s, std::ostream* os) {
    *os << (s.active ? "active@" : "inactive@") << s.bitOffset;
}

inline const std::array<std::string, 10> ChannelNames{
    "AI1",     "AI1_ST",      "TOT2",         "TOT2_ST",     "TOT3",
    "TOT3_ST", "TOT2_SETTOT", "TOT2_MODETOT", "TOT3_SETTOT", "TOT3_MODETOT"};

class SlaveSetModel : public blocks::tables::testing::BuiltModel {
protected:
    using Variant = platform::com::Variant;

    // Ini lines beyond the trace switches (for example the channel-assignment check).
    void BuildWithSeams(const std::string& extraIni = {}) {
        IniText = "[TimeCritical]\r\nTrace=ExternalFile\r\n[ChannelAssignment]\r\nTrace=ExternalFile\r\n" +
                  extraIni;
        platform::os::SetInstallFolder(m_Folder.string());
        datamodel::ResetTraceSwitches();
        InstallFacadeSeams(*m_Model, *m_Context);
        Build();
    }
    void TearDown() override {
        platform::os::SetInstallFolder({});
        datamodel::ResetTraceSwitches();
        BuiltModel::TearDown();
    }

    std::string ReadFile(const char* name) const {
        std::string text;
        platform::os::ReadTextFile((m_Folder / name).string(), text);
        return text;
    }
    std::string Trace() const { return ReadFile("TraceInfoFile.txt"); }
    std::string ChannelTrace() const { return ReadFile("ChannelTraceFile.txt"); }

    std::string WholeString() {
        return platform::com::CStr(Get(std::string(WholeStringPath))->TransientValue);
    }
    Variant Bytes() { return Get(std::string(BusMasterConfigurationPartPath))->TransientValue; }
    std::vector<int> Choices() {
        std::vector<int> choices;
        for (int16_t i = 1; i <= 3; ++i) {
            choices.push_back(platform::com::CInt(Get(ModuleChoicePath(i))->TransientValue));
        }
        return choices;
    }
    // The three forms agree: the bytes are the text's, the text's Cfg_Data holds the choices' identifiers
    // and both lengths fit.
    void ExpectConsistent() {
        const std::string text = WholeString();
        EXPECT_EQ(Bytes(), datamodel::HexStrToByteArray(text));
        std::string cfg;
        for (int16_t i = 1; i <= 3; ++i) {
            cfg += ConfigurationIdentifier(Get(ModuleChoicePath(i))->TransientValue);
        }
        ASSERT_GE(text.size(), 60 + cfg.size());
        EXPECT_EQ(text.substr(60, cfg.size()), cfg);
        EXPECT_EQ(MakeSet(cfg, text.substr(60 + cfg.size())).substr(56, 4), text.substr(56, 4));
        EXPECT_EQ(MakeSet(cfg, text.substr(60 + cfg.size())).substr(0, 4), text.substr(0, 4));
    }

    std::shared_ptr<clsChannel> Channel(int32_t item) {
        auto channel = std::dynamic_pointer_cast<clsChannel>(Params().Channels().Item(item));
        EXPECT_TRUE(channel) << item;
        return channel;
    }
    ChannelStates States() {
        ChannelStates states{};
        for (int32_t i = 1; i <= 10; ++i) {
            auto channel = Channel(i);
            states[static_cast<size_t>(i - 1)] = {channel->Active,
                                                  channel->ProfibusChannelParameter()->BitOffset};
        }
        return states;
    }
};

} // namespace dtm::testing
