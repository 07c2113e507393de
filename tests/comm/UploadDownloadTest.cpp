// The frame's upload and download of the whole flowmeter data set against the simulated device, and how
// device errors, busy answers, timeouts and aborts end a transfer.
#include "tests/comm/OnlineFixture.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>

namespace {

using namespace comm::testing;
using datamodel::sfFailedMask;
using platform::runtime::sfCommErrorBits;
using platform::runtime::sfRequestQueued;

std::string Describe(const Variant& v) {
    std::ostringstream out;
    out << v.TypeName();
    if (v.Type() == platform::com::VarType::ByteArray) {
        return out.str();
    }
    try {
        out << " " << platform::com::CStr(v);
    } catch (...) {
    }
    return out.str();
}

// A float whose unit element arrives after it is carried from unit code 0 to the unit through its text
// form of 7 significant digits (the unit conversion's rule), so it may differ from the device's single in
// the last bit; it must still show the same digits.
bool SameDeviceValue(const datamodel::clsDataElement& e, const Variant& expected) {
    if (e.DeviceValue == expected) {
        return true;
    }
    return e.ValueType == datamodel::vtFloat && e.DeviceValue.Type() == platform::com::VarType::Single &&
           platform::com::CStr(e.DeviceValue) == platform::com::CStr(expected);
}

class UploadTest : public OnlineModelTest {};

TEST_F(UploadTest, WholeDataSetDecodesToTheDeviceImage) {
    const auto selected = Selected(false);
    ASSERT_FALSE(selected.empty());
    ASSERT_TRUE(UploadAll());
    EXPECT_EQ(Online().TransferState(), platform::runtime::tsIdle);

    int compared = 0;
    for (const auto& node : selected) {
        for (const auto& e : WithMembers(node)) {
            SCOPED_TRACE(e->Name);
            EXPECT_EQ(e->StatusFlags() & (sfFailedMask | sfRequestQueued), 0)
                << std::hex << e->StatusFlags() << " " << e->CmdErr;
            if (e->Slot < 0) {
                continue;
            }
            const devsim::ImageAddress address{static_cast<uint8_t>(e->Slot), static_cast<uint8_t>(e->index)};
            const auto* entry = device->Image().Find(address);
            ASSERT_NE(entry, nullptr) << "no image entry at slot " << e->Slot << " index " << e->index;
            if (ByteWidth(*e) == 0) {
                continue;
            }
            const auto bytes = device->Memory(address);
            ASSERT_LE(static_cast<std::size_t>(e->DataPosition) + ByteWidth(*e), bytes.size())
                << "the element lies past the end of the record";
            const auto expected = ExpectedDeviceValue(*e, bytes);
            if (!expected) {
                continue;
            }
            EXPECT_TRUE(SameDeviceValue(*e, *expected))
                << "model " << Describe(e->DeviceValue) << ", image " << Describe(*expected);
            ++compared;
        }
    }
    EXPECT_GT(compared, 200);
}

// Each record the model reads or writes has the image's length, so that a write of the whole record is
// accepted and no member reads past the data.
TEST_F(UploadTest, RecordExtentsMatchTheImageLengths) {
    std::map<devsim::ImageAddress, std::size_t> extent;
    std::map<devsim::ImageAddress, std::string> names;
    for (const auto& item : Params().Elements()) {
        auto e = std::dynamic_pointer_cast<datamodel::clsDataElement>(item);
        if (!e || e->Slot < 0 || e->DataPosition < 0) {
            continue;
        }
        const devsim::ImageAddress address{static_cast<uint8_t>(e->Slot), static_cast<uint8_t>(e->index)};
        extent[address] =
            std::max(extent[address], static_cast<std::size_t>(e->DataPosition) + ByteWidth(*e));
        names[address] = e->Name;
    }
    for (const auto& [address, length] : extent) {
        SCOPED_TRACE(names[address]);
        const auto* entry = device->Image().Find(address);
        ASSERT_NE(entry, nullptr) << "slot " << int(address.slot) << " index " << int(address.index);
        EXPECT_EQ(entry->initial.size(), length) << entry->name;
    }
}

} // namespace

namespace {

// One fault switched on while an upload runs, right after the trigger element's answer was taken.
struct FaultCase {
    const char* name;
    std::function<void(devsim::SimulatedDevice&)> arm;
    int32_t faultedFlags; // the failure bits (0xFF0000) of the elements of the faulted request
    bool laterFail;       // the elements after it end with a communication error (none was read)
    int faultedReads;     // requests the device received for the faulted address
};

const FaultCase FaultCases[] = {
    {"DeviceErrorAccessDenied",
     [](devsim::SimulatedDevice& d) {
         d.InjectError({1, 19}, {0x80, devsim::dpv1errAccessDenied, 0});
     },
     0x300000, false, 1},
    {"DeviceErrorInvalidIndex",
     [](devsim::SimulatedDevice& d) {
         d.InjectError({1, 19}, {0x80, devsim::dpv1errInvalidIndex, 0});
     },
     0x800000, false, 1},
    // Six busy answers are repeated, the seventh request is answered.
    {"SixBusyAnswers", [](devsim::SimulatedDevice& d) { d.Faults().busyAnswers = 6; }, 0, false, 7},
    // The seventh busy answer is taken as the result.
    {"SevenBusyAnswers", [](devsim::SimulatedDevice& d) { d.Faults().busyAnswers = 7; }, 0x200000, false, 7},
    {"Timeout", [](devsim::SimulatedDevice& d) { d.Faults().noAnswers = 1; },
     platform::runtime::cecNoResponse, true, 1},
    {"DeviceAbort", [](devsim::SimulatedDevice& d) { d.Faults().abortNext = true; },
     platform::runtime::cecAborted, true, 1},
};

void PrintTo(const FaultCase& c, std::ostream* os) {
    *os << c.name;
}

class UploadFaultTest : public OnlineModelTest, public ::testing::WithParamInterface<FaultCase> {};

// The trigger is FUNC/1/AI/TAG_DESC (slot 1, index 18); the fault hits the next request, STRATEGY at
// index 19, while the elements before it are read and, after a device error or busy answers, those after
// it too.
TEST_P(UploadFaultTest, EndsWithTheRightFlagsAndALaterUploadWorks) {
    const FaultCase& c = GetParam();
    ASSERT_TRUE(UploadAll("first")) << "connected and read once without faults";

    const std::string trigger = "FUNC/1/AI/TAG_DESC";
    bool armed = false;
    m_View->OnAnnounce = [&](const std::string& name) {
        auto e = Get(name);
        if (!armed && name == trigger && (e->StatusFlags() & sfRequestQueued) == 0 &&
            !e->DeviceValue.IsEmpty()) {
            armed = true;
            c.arm(*device);
        }
    };
    for (const auto& node : Selected(false)) {
        for (const auto& e : WithMembers(node)) {
            e->DeviceValue = Variant(); // so that the trigger sees this upload's answer
        }
    }
    device->ResetCounters();
    ASSERT_TRUE(Online().UploadRequest("faulted", ""));
    ASSERT_TRUE(RunUntilFinished(2)) << "the upload hangs";
    ASSERT_TRUE(armed);
    EXPECT_EQ(events->Log.back().invokeId, "faulted");
    EXPECT_EQ(events->Log.back().success, c.faultedFlags == 0);
    EXPECT_EQ(Online().TransferState(), platform::runtime::tsIdle);
    EXPECT_FALSE(Comm().IsProcessRunning("faulted"));

    const devsim::ImageAddress faulted{1, 19};
    EXPECT_EQ(device->ReadCount(faulted), c.faultedReads);
    std::set<devsim::ImageAddress> readBefore;
    for (const auto& request : device->RequestLog()) {
        const devsim::ImageAddress address{request.slot, request.index};
        if (address == faulted) {
            break;
        }
        readBefore.insert(address);
    }
    ASSERT_TRUE(readBefore.contains({1, 18}));

    int later = 0;
    for (const auto& node : Selected(false)) {
        for (const auto& e : WithMembers(node)) {
            if (e->Slot < 0) {
                continue;
            }
            SCOPED_TRACE(e->Name);
            const devsim::ImageAddress address{static_cast<uint8_t>(e->Slot), static_cast<uint8_t>(e->index)};
            const int32_t flags = e->StatusFlags();
            EXPECT_EQ(flags & sfRequestQueued, 0) << "no request may stay queued";
            if (address == faulted) {
                EXPECT_EQ(flags & sfFailedMask, c.faultedFlags) << std::hex << flags;
            } else if (readBefore.contains(address) || !c.laterFail) {
                EXPECT_EQ(flags & sfFailedMask, 0) << std::hex << flags;
            } else {
                EXPECT_NE(flags & sfCommErrorBits, 0) << std::hex << flags;
                ++later;
            }
        }
    }
    if (c.laterFail) {
        EXPECT_GT(later, 0);
    }

    m_View->OnAnnounce = nullptr;
    device->ClearInjectedErrors();
    device->Faults() = {};
    ASSERT_TRUE(UploadAll("later"));
    for (const auto& node : Selected(false)) {
        for (const auto& e : WithMembers(node)) {
            EXPECT_EQ(e->StatusFlags() & (sfFailedMask | sfRequestQueued), 0) << e->Name;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Faults, UploadFaultTest, ::testing::ValuesIn(FaultCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

namespace {

// One edit and the bytes it must leave in the device entry.
struct EditCase {
    const char* path;
    Variant value;
    const char* entry;
    std::size_t offset;
    std::vector<uint8_t> bytes;
};

std::vector<uint8_t> Padded(const std::string& text, std::size_t width) {
    std::vector<uint8_t> bytes(text.begin(), text.end());
    bytes.resize(width, ' ');
    return bytes;
}

class DownloadTest : public OnlineModelTest {};

TEST_F(DownloadTest, EditedElementsChangeExactlyTheirBytesAndAreReadBack) {
    const std::vector<EditCase> edits = {
        {"PHYS/TAG_DESC", Variant::String("FT-101"), "PHYS/TAG_DESC", 0, Padded("FT-101", 32)},
        // a member of a record: the whole record is written, the other members unchanged
        {"FUNC/1/AI/BATCH/RUP", Variant::Long(0x1234), "FUNC/1/AI/BATCH", 4, {0x12, 0x34}},
        {"FUNC/1/AI/FSAFE_VALUE",
         Variant::Single(2.5f),
         "FUNC/1/AI/FSAFE_VALUE",
         0,
         {0x40, 0x20, 0x00, 0x00}},
        {"FUNC/2/TOT/PRESET_TOT",
         Variant::Single(12.5f),
         "FUNC/2/TOT/PRESET_TOT",
         0,
         {0x41, 0x48, 0x00, 0x00}},
        {"FUNC/3/TOT/ALERT_KEY", Variant::Byte(7), "FUNC/3/TOT/ALERT_KEY", 0, {0x07}},
    };
    // The physical block's tag needs the maintenance level.
    m_Context->User().UserLevel = 2;
    ASSERT_TRUE(UploadAll());
    std::map<std::string, std::vector<uint8_t>> before;
    for (const auto& [address, entry] : device->Image().Entries()) {
        before[entry.name] = device->Memory(address);
    }
    for (const auto& edit : edits) {
        auto e = Get(edit.path);
        e->TransientValue = edit.value;
        Params().NotifyDataChanged(e, "");
    }
    device->ResetCounters();
    ASSERT_TRUE(Online().DownloadRequest("download-1", ""));
    ASSERT_TRUE(RunUntilFinished(2));
    EXPECT_EQ(events->Log.back().kind, "download");
    EXPECT_TRUE(events->Log.back().success);
    EXPECT_EQ(Online().TransferState(), platform::runtime::tsIdle);

    std::map<std::string, std::vector<uint8_t>> expected = before;
    for (const auto& edit : edits) {
        auto& bytes = expected[edit.entry];
        std::copy(edit.bytes.begin(), edit.bytes.end(),
                  bytes.begin() + static_cast<std::ptrdiff_t>(edit.offset));
    }
    for (const auto& [address, entry] : device->Image().Entries()) {
        EXPECT_EQ(device->Memory(address), expected[entry.name]) << entry.name;
    }
    for (const auto& edit : edits) {
        SCOPED_TRACE(edit.path);
        const auto* entry = device->Image().FindByName(edit.entry);
        ASSERT_NE(entry, nullptr);
        const devsim::ImageAddress address{entry->slot, entry->index};
        EXPECT_EQ(device->WriteCount(address), 1);
        // read back after the write
        ASSERT_GE(device->ReadCount(address), 1);
        const auto& log = device->RequestLog();
        auto write = std::find_if(log.begin(), log.end(), [&](const auto& r) {
            return r.function == devsim::dpv1fnWrite && r.slot == address.slot && r.index == address.index;
        });
        EXPECT_TRUE(std::any_of(write, log.end(), [&](const auto& r) {
            return r.function == devsim::dpv1fnRead && r.slot == address.slot && r.index == address.index;
        }));
        auto e = Get(edit.path);
        EXPECT_TRUE(platform::com::VbEqual(e->DeviceValue, edit.value).value_or(false))
            << Describe(e->DeviceValue);
        EXPECT_EQ(e->StatusFlags() & (sfFailedMask | sfRequestQueued), 0) << std::hex << e->StatusFlags();
    }
    for (const auto& node : Selected(true)) {
        EXPECT_EQ(node->StatusFlags() & sfFailedMask, 0) << node->Name << " " << node->CmdErr;
    }
}

} // namespace
namespace {

// Every element the model downloads is one the device takes: with the highest level and the extended
// access the download writes the whole writable set and the device refuses none of it.
TEST_F(DownloadTest, EveryDownloadableElementIsWritableInTheDevice) {
    m_Context->User().UserLevel = 3;
    ASSERT_TRUE(UploadAll());
    auto lock = Get("PHYS/WRITE_LOCKING");
    lock->TransientValue = Variant::Long(devsim::WriteLockingExtended);
    Params().NotifyDataChanged(lock, "");
    const auto selected = Selected(true);
    device->ResetCounters();
    ASSERT_TRUE(Online().DownloadRequest("download-1", ""));
    ASSERT_TRUE(RunUntilFinished(2));
    EXPECT_TRUE(events->Log.back().success);
    EXPECT_EQ(device->Memory("PHYS/WRITE_LOCKING"), (std::vector<uint8_t>{0xCC, 0xC1}));
    for (const auto& node : selected) {
        SCOPED_TRACE(node->Name);
        EXPECT_EQ(node->StatusFlags() & sfFailedMask, 0)
            << std::hex << node->StatusFlags() << " " << node->CmdErr;
        EXPECT_EQ(device->WriteCount({static_cast<uint8_t>(node->Slot), static_cast<uint8_t>(node->index)}),
                  1);
    }
}

} // namespace
