// The simulated Tarvo3-PA: memory per the image, DPV1 errors, write locking, identity, dynamics on virtual
// time, device commands, faults and request counting.
#include "apps/devsim/SimulatedDevice.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <string>

#include "platform/loop/ManualLoop.h"

namespace {

using namespace devsim;

std::vector<uint8_t> Hex(std::string_view text) {
    std::vector<uint8_t> out;
    std::string digits;
    for (char c : text) {
        if (c != ' ') {
            digits += c;
        }
    }
    for (std::size_t i = 0; i + 1 < digits.size(); i += 2) {
        out.push_back(static_cast<uint8_t>(std::stoi(digits.substr(i, 2), nullptr, 16)));
    }
    return out;
}

std::vector<uint8_t> Text(std::string_view text, std::size_t length) {
    std::vector<uint8_t> out(length, ' ');
    std::memcpy(out.data(), text.data(), std::min(length, text.size()));
    return out;
}

std::vector<uint8_t> U16(uint16_t value) {
    return {static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
}

std::vector<uint8_t> Float(float value) {
    uint32_t bits = std::bit_cast<uint32_t>(value);
    return {static_cast<uint8_t>(bits >> 24), static_cast<uint8_t>(bits >> 16),
            static_cast<uint8_t>(bits >> 8), static_cast<uint8_t>(bits)};
}

float FloatAt(const std::vector<uint8_t>& bytes, std::size_t offset = 0) {
    uint32_t bits = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        bits = (bits << 8) | bytes.at(offset + i);
    }
    return std::bit_cast<float>(bits);
}

DeviceImage LoadImage() {
    return DeviceImage::Load(DTM_SOURCE_DIR "/resources/devsim/Tarvo3PA.image.xml");
}

constexpr uint32_t Conn = 1;

class DevSimTest : public testing::Test {
protected:
    DevSimTest() : device(LoadImage(), 7, [this] { return loop.Now(); }) {
        EXPECT_TRUE(
            std::holds_alternative<Dpv1InitiateResponse>(*device.Handle(Conn, Dpv1InitiateRequest{})));
    }

    std::optional<Dpv1Response> Read(uint8_t slot, uint8_t index, uint8_t length = 240) {
        return device.Handle(Conn, Dpv1ReadRequest{slot, index, length});
    }
    std::optional<Dpv1Response> Write(uint8_t slot, uint8_t index, std::vector<uint8_t> data) {
        return device.Handle(Conn, Dpv1WriteRequest{slot, index, std::move(data)});
    }
    std::vector<uint8_t> ReadData(uint8_t slot, uint8_t index) {
        auto response = Read(slot, index);
        EXPECT_TRUE(response && std::holds_alternative<Dpv1ReadResponse>(*response));
        if (!response || !std::holds_alternative<Dpv1ReadResponse>(*response)) {
            return {};
        }
        return std::get<Dpv1ReadResponse>(*response).data;
    }
    void WriteOk(uint8_t slot, uint8_t index, std::vector<uint8_t> data) {
        auto response = Write(slot, index, data);
        ASSERT_TRUE(response);
        ASSERT_TRUE(std::holds_alternative<Dpv1WriteResponse>(*response))
            << "error " << std::hex << int(std::get<Dpv1ErrorResponse>(*response).error.errorCode1);
    }
    static uint8_t ErrorOf(const std::optional<Dpv1Response>& response) {
        if (!response || !std::holds_alternative<Dpv1ErrorResponse>(*response)) {
            return 0;
        }
        return std::get<Dpv1ErrorResponse>(*response).error.errorCode1;
    }

    platform::loop::ManualLoop loop;
    SimulatedDevice device;
};

// Addresses used below: physical block slot 0, AI slot 1, totalizers 2 and 3, transducer 4; index 16 +
// relative.
constexpr uint8_t PhysTagDesc = 18, PhysManId = 26, PhysDeviceId = 27, PhysDiagnosis = 29,
                  PhysWriteLocking = 34, PhysFactoryReset = 35, PhysFloatMaterial = 54;
constexpr uint8_t TbVolumeFlow = 33, TbMassFlow = 37;
constexpr uint8_t AiTargetMode = 21, AiModeBlk = 22, AiOut = 26, AiPvScale = 27, AiSimulate = 50;
constexpr uint8_t TotTotal = 26, TotSetTot = 29, TotModeTot = 30, TotPreset = 32;

struct ImageReadCase {
    const char* name;
    uint8_t slot, index;
    const char* bytes;
};

// Values of the device as its documents give them, read over DPV1.
const ImageReadCase ImageReads[] = {
    // Dir_ID 0, Dir_Rev_No 1, No_Dir_Obj 1, No_Dir_Entries 8, First_Comp_List_Dir_Entry 1, No_Comp_List 3
    {"DirectoryHeader", 1, 0, "0000 0001 0001 0008 0001 0003"},
    // Reserved, Block_Object 1, Parent_Class 1, Class FA, DD_Reference, DD_Revision, Profile 4002,
    // Profile_Revision 0300, Execution_Time, Number_of_Parameters 54, Address_of_View_1 240, Number_of_Views
    // 1
    {"PhysBlockObject", 0, 16, "00 01 01 FA 00000000 0000 4002 0300 00 0036 00F0 01"},
    {"ManufacturerId", 0, PhysManId, "01D3"},
    {"DeviceId", 0, PhysDeviceId, "546172766F20494949 20202020202020"}, // "Tarvo III" and blanks
    {"WriteLocking", 0, PhysWriteLocking, "0999"},                      // 2457: open
    {"DiagnosisMask", 0, 31, "31B80080"},
    {"SoftwareId", 0, 51, "33303634353138323937 202020202020"}, // ten digits, six blanks
    // Up_Val 100.0, Lo_Val 0.0, Unit 1349 (m3/h), DecPoint 5
    {"AiOutScale", 1, 28, "42C80000 00000000 0545 05"},
    {"AiChannel", 1, 30, "0111"},            // 273: volume flow
    {"AiModeBlk", 1, AiModeBlk, "08 98 08"}, // auto; permitted auto, manual, out of service
    {"Tot2Channel", 2, 28, "0115"},          // 277: mass flow
    {"Tot2Unit", 2, 27, "0440"},             // 1088 kg
    {"Tot3Unit", 3, 27, "040A"},             // 1034 m3
    {"Tot3HiHiLim", 3, 34, "4CF0C3F0"},      // 0.8 * 157788000 = 126230400
    {"Tot2ModeBlk", 2, 22, "08 08 08"},      // stored out of service, running in its target mode auto
    {"TbHiLimit", 4, 36, "3F4CCCCD"},        // 0.8
    {"TbTemperature", 4, 77, "433E0000"},    // 190.0
};

class DevSimImageTest : public DevSimTest, public testing::WithParamInterface<ImageReadCase> {};

TEST_P(DevSimImageTest, ReadsTheDocumentedValue) {
    const auto& c = GetParam();
    EXPECT_EQ(ReadData(c.slot, c.index), Hex(c.bytes));
}

INSTANTIATE_TEST_SUITE_P(Image, DevSimImageTest, testing::ValuesIn(ImageReads),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DevSimTest, EveryStaticEntryReadsItsInitialBytes) {
    const std::set<std::string> dynamic = {"TRANS/1/FlowVarAr/VOLUME_FLOW",
                                           "TRANS/1/FlowVarAr/MASS_FLOW",
                                           "FUNC/1/AI/OUT",
                                           "FUNC/2/TOT/TOTAL",
                                           "FUNC/3/TOT/TOTAL",
                                           "FUNC/2/TOT/MODE_BLK",
                                           "FUNC/3/TOT/MODE_BLK"};
    for (const auto& [address, entry] : device.Image().Entries()) {
        if (!dynamic.contains(entry.name)) {
            EXPECT_EQ(ReadData(address.slot, address.index), entry.initial) << entry.name;
        }
    }
    EXPECT_EQ(device.Image().Entries().size(), 161u);
}

struct ErrorCase {
    const char* name;
    bool write;
    uint8_t slot, index;
    const char* data;
    uint8_t errorCode1;
};

const ErrorCase ErrorCases[] = {
    {"ReadUnknownSlot", false, 9, 16, "", dpv1errInvalidSlot},
    {"WriteUnknownSlot", true, 200, 16, "00", dpv1errInvalidSlot},
    {"ReadUndeclaredIndex", false, 0, 42, "", dpv1errInvalidIndex}, // relative index 26 of the physical block
    {"ReadIndexPastBlock", false, 4, 98, "", dpv1errInvalidIndex},
    {"WriteReadOnly", true, 0, PhysManId, "0001", dpv1errAccessDenied},
    {"WriteDirectory", true, 1, 0, "000000000000000000000000", dpv1errAccessDenied},
    {"WriteExtendedWhileOpen", true, 0, PhysFloatMaterial, "01", dpv1errAccessDenied},
    {"WriteShort", true, 0, PhysTagDesc, "2020", dpv1errWriteLengthError},
    {"WriteLong", true, 0, PhysWriteLocking, "099900", dpv1errWriteLengthError},
    {"TargetModeNotPermitted", true, 2, 21, "10", dpv1errInvalidRange}, // totalizers permit auto only
    {"TargetModeTwoModes", true, 1, AiTargetMode, "18", dpv1errInvalidRange},
    {"UnknownCommand", true, 0, PhysFactoryReset, "0007", dpv1errInvalidRange},
    {"UnknownChannel", true, 1, 30, "0112", dpv1errInvalidRange},
    {"UnknownSetTot", true, 3, TotSetTot, "03", dpv1errInvalidRange},
};

class DevSimErrorTest : public DevSimTest, public testing::WithParamInterface<ErrorCase> {};

TEST_P(DevSimErrorTest, AnswersTheDpv1Error) {
    const auto& c = GetParam();
    auto before = c.write && device.Image().Find({c.slot, c.index})
                      ? device.Memory(ImageAddress{c.slot, c.index})
                      : std::vector<uint8_t>{};
    auto response = c.write ? Write(c.slot, c.index, Hex(c.data)) : Read(c.slot, c.index);
    ASSERT_TRUE(response);
    ASSERT_TRUE(std::holds_alternative<Dpv1ErrorResponse>(*response));
    const auto& error = std::get<Dpv1ErrorResponse>(*response);
    EXPECT_EQ(error.function, c.write ? dpv1fnWrite : dpv1fnRead);
    EXPECT_EQ(error.error, (Dpv1Error{0x80, c.errorCode1, 0}));
    if (!before.empty()) {
        EXPECT_EQ(device.Memory(ImageAddress{c.slot, c.index}), before) << "a refused write changed memory";
    }
}

INSTANTIATE_TEST_SUITE_P(Errors, DevSimErrorTest, testing::ValuesIn(ErrorCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DevSimTest, WrittenValuesReadBack) {
    WriteOk(0, PhysTagDesc, Text("FIC-101", 32));
    EXPECT_EQ(ReadData(0, PhysTagDesc), Text("FIC-101", 32));
    WriteOk(1, AiPvScale, Hex("3ECCCCCD 00000000"));
    EXPECT_EQ(device.Memory("FUNC/1/AI/PV_SCALE"), Hex("3ECCCCCD 00000000"));
}

TEST_F(DevSimTest, ReadGivesAtMostTheRequestedLength) {
    auto response = Read(0, PhysTagDesc, 4);
    ASSERT_TRUE(response);
    EXPECT_EQ(std::get<Dpv1ReadResponse>(*response).data, Text("", 4));
}

TEST_F(DevSimTest, WriteLockingDeniesEveryWriteButItsOwn) {
    WriteOk(0, PhysWriteLocking, U16(WriteLockingLocked));
    EXPECT_EQ(ErrorOf(Write(0, PhysTagDesc, Text("X", 32))), dpv1errAccessDenied);
    EXPECT_EQ(ErrorOf(Write(3, TotSetTot, {1})), dpv1errAccessDenied);
    WriteOk(0, PhysWriteLocking, U16(2457));
    WriteOk(0, PhysTagDesc, Text("X", 32));
}

TEST_F(DevSimTest, ExtendedAccessOpensTheServiceParameters) {
    WriteOk(0, PhysWriteLocking, U16(WriteLockingExtended));
    WriteOk(0, PhysFloatMaterial, {249});
    EXPECT_EQ(ReadData(0, PhysFloatMaterial), std::vector<uint8_t>{249});
}

TEST_F(DevSimTest, IdentityFaultReportsAnotherDevice) {
    device.Faults().otherIdentity = true;
    EXPECT_EQ(ReadData(0, PhysManId), U16(OtherManufacturerId));
    EXPECT_EQ(ReadData(0, PhysDeviceId), Text(OtherDeviceId, 16));
    device.Faults().otherIdentity = false;
    EXPECT_EQ(ReadData(0, PhysManId), Hex("01D3"));
}

TEST_F(DevSimTest, FlowsVaryOnVirtualTime) {
    auto first = ReadData(4, TbVolumeFlow);
    loop.Advance(15000); // a quarter of the default 60 s period: the flow is at its peak
    auto second = ReadData(4, TbVolumeFlow);
    EXPECT_NE(FloatAt(first), FloatAt(second));
    EXPECT_NEAR(FloatAt(second), 0.3, 1e-6);
    EXPECT_EQ(second.at(4), statusGood);
    // Mass flow in kg/s from the volume flow in m3/h and the density of 1 kg/L.
    EXPECT_NEAR(FloatAt(ReadData(4, TbMassFlow)), 0.3 * 1000.0 / 3600.0, 1e-6);
}

TEST_F(DevSimTest, TotalizersIntegrateResetAndPreset) {
    device.SetFlowProfile({.meanM3h = 0.36, .amplitudeM3h = 0.0});
    loop.Advance(10000); // 0.36 m3/h for 10 s: 0.001 m3, 1 kg
    EXPECT_NEAR(FloatAt(ReadData(3, TotTotal)), 0.001, 1e-9);
    EXPECT_NEAR(FloatAt(ReadData(2, TotTotal)), 1.0, 1e-6);
    EXPECT_EQ(ReadData(3, TotTotal).at(4), statusGood);

    WriteOk(3, TotSetTot, {1}); // reset
    EXPECT_EQ(FloatAt(ReadData(3, TotTotal)), 0.0f);
    EXPECT_EQ(ReadData(3, TotSetTot), std::vector<uint8_t>{0}) << "the action reads back as totalize";

    WriteOk(3, TotPreset, Float(5.0f));
    WriteOk(3, TotSetTot, {2}); // preset
    loop.Advance(10000);
    EXPECT_NEAR(FloatAt(ReadData(3, TotTotal)), 5.001, 1e-6);

    WriteOk(3, TotModeTot, {3}); // hold
    loop.Advance(10000);
    EXPECT_NEAR(FloatAt(ReadData(3, TotTotal)), 5.001, 1e-6);
}

TEST_F(DevSimTest, TotalOverAFullPeriodIsTheMeanFlow) {
    // However often the master reads, the integral of the varying flow stays exact.
    for (int i = 0; i < 60; ++i) {
        loop.Advance(1000);
        ReadData(3, TotTotal);
    }
    EXPECT_NEAR(FloatAt(ReadData(3, TotTotal)), 0.2 / 60.0, 1e-7);
}

TEST_F(DevSimTest, AiOutFollowsTheChannelScalingAndSimulation) {
    device.SetFlowProfile({.meanM3h = 0.2, .amplitudeM3h = 0.0});
    EXPECT_NEAR(FloatAt(ReadData(1, AiOut)), 0.2, 1e-6); // scales 0..100 to 0..100
    WriteOk(1, AiPvScale, Hex("3ECCCCCD 00000000"));     // 0.4 .. 0 m3/h to 0..100
    EXPECT_NEAR(FloatAt(ReadData(1, AiOut)), 50.0, 1e-4);

    WriteOk(1, AiPvScale, Hex("42C80000 00000000"));
    // status 0x80 (good), value 3.5, enabled
    WriteOk(1, AiSimulate, Hex("80 40600000 01"));
    auto out = ReadData(1, AiOut);
    EXPECT_EQ(FloatAt(out), 3.5f);
    EXPECT_EQ(out.at(4), 0x80);
    // status 0x4C (uncertain, initial value) travels to OUT as it is
    WriteOk(1, AiSimulate, Hex("4C 40600000 01"));
    EXPECT_EQ(ReadData(1, AiOut).at(4), 0x4C);
    WriteOk(1, AiSimulate, Hex("00 00000000 00"));
    EXPECT_NEAR(FloatAt(ReadData(1, AiOut)), 0.2, 1e-6);
}

TEST_F(DevSimTest, BlockModesFollowTheTarget) {
    WriteOk(1, AiTargetMode, {modeManual});
    EXPECT_EQ(ReadData(1, AiModeBlk), Hex("10 98 08"));
    auto frozen = ReadData(1, AiOut);
    loop.Advance(15000);
    EXPECT_EQ(ReadData(1, AiOut), frozen) << "manual mode keeps OUT";
    WriteOk(1, AiTargetMode, {modeOutOfService});
    EXPECT_EQ(ReadData(1, AiOut).at(4), statusBadOutOfService);
    WriteOk(1, AiTargetMode, {modeAuto});
    EXPECT_EQ(ReadData(1, AiOut).at(4), statusGood);
}

TEST_F(DevSimTest, FactoryResetRestoresTheImage) {
    WriteOk(0, PhysTagDesc, Text("FIC-101", 32));
    WriteOk(3, TotPreset, Float(7.0f));
    WriteOk(0, PhysFactoryReset, U16(1));
    EXPECT_EQ(ReadData(0, PhysTagDesc), Text("", 32));
    EXPECT_EQ(ReadData(3, TotPreset), Float(0.0f));
    EXPECT_EQ(ReadData(0, PhysFactoryReset), U16(0));
    EXPECT_EQ(ReadData(0, PhysDiagnosis).at(1) & diaColdStart, diaColdStart);
    loop.Advance(RestartIndicationMs);
    EXPECT_EQ(ReadData(0, PhysDiagnosis).at(1) & diaColdStart, 0);
}

TEST_F(DevSimTest, WarmStartKeepsTheParameters) {
    WriteOk(0, PhysTagDesc, Text("FIC-101", 32));
    WriteOk(0, PhysFactoryReset, U16(2506));
    EXPECT_EQ(ReadData(0, PhysTagDesc), Text("FIC-101", 32));
    EXPECT_EQ(ReadData(0, PhysDiagnosis).at(1) & diaWarmStart, diaWarmStart);
    EXPECT_EQ(ReadData(0, PhysFactoryReset), U16(0));
}

TEST_F(DevSimTest, AddressResetMovesTheDeviceAfterItsAnswer) {
    EXPECT_EQ(device.BusAddress(), 7);
    WriteOk(0, PhysFactoryReset, U16(2712));
    EXPECT_EQ(device.BusAddress(), DefaultBusAddress);
}

TEST_F(DevSimTest, BusyForNAnswers) {
    device.Faults().busyAnswers = 2;
    EXPECT_EQ(ErrorOf(Read(0, PhysManId)), dpv1errResourceBusy);
    EXPECT_EQ(ErrorOf(Write(0, PhysTagDesc, Text("", 32))), dpv1errResourceBusy);
    EXPECT_EQ(ReadData(0, PhysManId), Hex("01D3"));
}

TEST_F(DevSimTest, NoAnswerForNRequests) {
    device.Faults().noAnswers = 1;
    EXPECT_FALSE(Read(0, PhysManId));
    EXPECT_FALSE(device.RequestLog().back().answered);
    EXPECT_TRUE(Read(0, PhysManId));
}

TEST_F(DevSimTest, AbortEndsTheConnection) {
    device.Faults().abortNext = true;
    auto response = Read(0, PhysManId);
    ASSERT_TRUE(response);
    EXPECT_TRUE(std::holds_alternative<Dpv1Abort>(*response));
    EXPECT_FALSE(device.IsConnected(Conn));
    EXPECT_FALSE(Read(0, PhysManId)) << "no answer on a closed connection";
    device.Handle(Conn, Dpv1InitiateRequest{});
    EXPECT_EQ(ReadData(0, PhysManId), Hex("01D3"));
}

TEST_F(DevSimTest, DroppedConnectionGoesSilent) {
    device.DropConnections();
    EXPECT_FALSE(Read(0, PhysManId));
    EXPECT_FALSE(Write(0, PhysTagDesc, Text("", 32)));
    device.Handle(Conn, Dpv1InitiateRequest{});
    EXPECT_TRUE(Read(0, PhysManId));
}

TEST_F(DevSimTest, InjectedErrorAtOneAddress) {
    device.InjectError({0, PhysTagDesc}, {0x80, dpv1errWriteError, 0x07}, 2);
    auto response = Write(0, PhysTagDesc, Text("A", 32));
    ASSERT_TRUE(response);
    EXPECT_EQ(std::get<Dpv1ErrorResponse>(*response).error, (Dpv1Error{0x80, 0xA1, 0x07}));
    EXPECT_EQ(ErrorOf(Read(0, PhysTagDesc)), dpv1errWriteError);
    EXPECT_EQ(ReadData(0, PhysManId), Hex("01D3")) << "other addresses are not touched";
    EXPECT_EQ(ReadData(0, PhysTagDesc), Text("", 32)) << "used up after two answers";
    device.InjectError({0, PhysManId}, {0x80, dpv1errResourceUnavailable, 0}, -1);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(ErrorOf(Read(0, PhysManId)), dpv1errResourceUnavailable);
    }
    device.ClearInjectedErrors();
    EXPECT_EQ(ReadData(0, PhysManId), Hex("01D3"));
}

TEST_F(DevSimTest, ShortAnswerLacksItsLastByte) {
    device.Faults().shortAnswers = 1;
    EXPECT_EQ(ReadData(0, PhysManId), Hex("01"));
    EXPECT_EQ(ReadData(0, PhysManId), Hex("01D3"));
}

TEST_F(DevSimTest, CountsTheRequestsItReceives) {
    device.ResetCounters();
    ReadData(1, AiOut);
    Write(0, PhysTagDesc, Text("", 32));
    Read(9, 9);
    EXPECT_EQ(device.ReadCount({1, AiOut}), 1);
    EXPECT_EQ(device.WriteCount({0, PhysTagDesc}), 1);
    EXPECT_EQ(device.ReadCount({0, PhysTagDesc}), 0);
    EXPECT_EQ(device.CountOf(dpv1fnRead), 2);
    EXPECT_EQ(device.RequestCount(), 3);
}

TEST_F(DevSimTest, TelegramBytesInAndOut) {
    // read slot 0 index 26 (DEVICE_MAN_ID), at most 240 bytes
    EXPECT_EQ(device.HandlePdu(Conn, Hex("5E 00 1A F0")), Hex("5E 00 1A 02 01D3"));
    // a read one byte short: invalid parameter
    EXPECT_EQ(device.HandlePdu(Conn, Hex("5E 00 1A")), Hex("DE 80 B8 00"));
    // an unknown function and an empty telegram: no answer
    EXPECT_EQ(device.HandlePdu(Conn, Hex("12 00")), std::nullopt);
    EXPECT_EQ(device.HandlePdu(Conn, {}), std::nullopt);
    // a connection never initiated: no answer
    EXPECT_EQ(device.HandlePdu(99, Hex("5E 00 1A F0")), std::nullopt);
}

struct BadImageCase {
    const char* name;
    const char* entry;
};

const BadImageCase BadImages[] = {
    {"MissingName", R"(<Entry slot="0" index="16" length="1" writable="no" data="00"/>)"},
    {"LengthMismatch", R"(<Entry slot="0" index="16" name="A" length="2" writable="no" data="00"/>)"},
    {"NotHex", R"(<Entry slot="0" index="16" name="A" length="1" writable="no" data="0G"/>)"},
    {"OddDigits", R"(<Entry slot="0" index="16" name="A" length="1" writable="no" data="000"/>)"},
    {"SlotTooLarge", R"(<Entry slot="256" index="16" name="A" length="1" writable="no" data="00"/>)"},
    {"BadAccess", R"(<Entry slot="0" index="16" name="A" length="1" writable="maybe" data="00"/>)"},
    {"DuplicateAddress", R"(<Entry slot="0" index="16" name="A" length="1" writable="no" data="00"/>
                            <Entry slot="0" index="16" name="B" length="1" writable="no" data="00"/>)"},
    {"DuplicateName", R"(<Entry slot="0" index="16" name="A" length="1" writable="no" data="00"/>
                         <Entry slot="0" index="17" name="A" length="1" writable="no" data="00"/>)"},
};

class DevSimBadImageTest : public testing::TestWithParam<BadImageCase> {};

TEST_P(DevSimBadImageTest, IsRefused) {
    std::string xml = std::string("<DeviceImage>") + GetParam().entry + "</DeviceImage>";
    EXPECT_THROW(DeviceImage::Parse(xml), std::runtime_error);
}

INSTANTIATE_TEST_SUITE_P(Image, DevSimBadImageTest, testing::ValuesIn(BadImages),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DevSimImage, DeviceRefusesAnImageWithoutItsParameters) {
    auto image = DeviceImage::Parse(R"(<DeviceImage>
        <Entry slot="0" index="16" name="A" length="1" writable="no" data="00"/></DeviceImage>)");
    EXPECT_EQ(image.Find({0, 16})->name, "A");
    EXPECT_THROW(SimulatedDevice device(image), std::runtime_error);
}

} // namespace
