// Fakes for the runtime's facade-side tests: an element that reads and writes the FDT parameter document
// the way the data model's elements do, a function manager that records its calls, and a data folder.
#pragma once

#include <unistd.h>

#include "platform/com/ComError.h"
#include "platform/com/PropertyBag.h"
#include "platform/fdt/IDtmEvents.h"
#include "platform/fdt/IFdtContainer.h"
#include "platform/runtime/DTMContext.h"
#include "platform/runtime/FunctionCallHelper.h"
#include "platform/runtime/IPrivateDataElement.h"
#include "platform/runtime/IPrivateFunctions.h"
#include "platform/runtime/OperationPhase.h"
#include "tests/platform/runtime/OnlineFakes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace platform::runtime::testing {

// A number ("long", whole decimal numbers only) or text element with a unit, a descriptor and a validity,
// persisted as value, ".Unit" and ".Flags" (storing also sets the persistent value, as the model's do).
class DocElement : public IPrivateDataElement {
public:
    DocElement(std::string name, com::Variant value, bool numeric = true)
        : Name(std::move(name)), Transient(std::move(value)), Numeric(numeric) {}

    std::string IPrivateDataElement_Name() const override { return Name; }
    void IPrivateDataElement_Name(const std::string& value) override { Name = value; }
    int32_t IPrivateDataElement_ValueType() const override { return Numeric ? 7 : 9; }
    void IPrivateDataElement_ValueType(int32_t) override {}
    int32_t IPrivateDataElement_ValueTypeLength() const override { return 4; }
    void IPrivateDataElement_ValueTypeLength(int32_t) override {}
    int32_t IPrivateDataElement_StatusFlags() const override { return Flags; }
    void IPrivateDataElement_StatusFlags(int32_t value) override { Flags = value; }
    int32_t IPrivateDataElement_ElementMode() const override { return Mode; }
    void IPrivateDataElement_ElementMode(int32_t value) override { Mode = value; }
    com::Variant IPrivateDataElement_TransientValue() const override { return Transient; }
    void IPrivateDataElement_TransientValue(const com::Variant& value) override { Transient = value; }
    com::Variant IPrivateDataElement_PersistentValue() const override { return Persistent; }
    void IPrivateDataElement_PersistentValue(const com::Variant& value) override { Persistent = value; }
    com::Variant IPrivateDataElement_DeviceValue() const override { return Device; }
    void IPrivateDataElement_DeviceValue(const com::Variant& value) override { Device = value; }
    bool IPrivateDataElement_InitNew(const com::Variant&, const com::Variant&) override { return true; }
    bool IPrivateDataElement_ReadFromPropBag(com::PropertyBag& bag, DTMContext&) override {
        Transient = bag.ReadProperty(Name, {});
        Persistent = Transient;
        Unit = com::CStr(bag.ReadProperty(Name + ".Unit", com::Variant("")));
        Flags = com::CLng(bag.ReadProperty(Name + ".Flags", com::Variant(int32_t{0}))) & 0x0000FFFF;
        return true;
    }
    bool IPrivateDataElement_WriteToPropBag(com::PropertyBag& bag, DTMContext&) override {
        bag.WriteProperty(Name, Transient);
        bag.WriteProperty(Name + ".Unit", com::Variant(Unit));
        bag.WriteProperty(Name + ".Flags", com::Variant(Flags));
        Persistent = Transient;
        return true;
    }
    // "12 [m3/h]" sets value and unit; an unreadable number gives false (the unit may already be taken,
    // as the model's elements do), a descriptor is always taken.
    bool IPrivateDataElement_ReadFromDtmVariable(xml::XmlNode node, DTMContext& context) override {
        if (auto descriptor = node.GetAttribute("descriptor")) {
            Descriptor = *descriptor;
        }
        if (auto status = node.GetAttribute("statusFlag")) {
            Flags = *status == "ok" ? (Flags & ~0x4) : (Flags | 0x4);
        }
        const xml::XmlNode display = node.SelectSingleNode("fdt:Value/fdt:Display");
        auto text = display ? display.GetAttribute("string") : std::nullopt;
        if (!text) {
            return false;
        }
        std::string s = *text;
        if (auto open = s.find(" ["); open != std::string::npos && s.ends_with("]")) {
            Unit = s.substr(open + 2, s.size() - open - 3);
            s.erase(open);
        }
        if (!Numeric) {
            Transient = com::Variant(s);
            return true;
        }
        try {
            if (s.empty() || s.find_first_not_of("-0123456789") != std::string::npos) {
                return false;
            }
            Transient = com::Variant(com::CLng(com::Variant(s)));
        } catch (const com::ComError&) {
            return false;
        }
        (void)context;
        return true;
    }
    bool IPrivateDataElement_WriteToDtmVariable(xml::XmlNode node, DTMContext& context) override {
        context.XmlHelper().SetAttribute("descriptor", com::Variant(Descriptor), node);
        xml::XmlNode value = context.XmlHelper().AppendElement("fdt:Value", node);
        xml::XmlNode display = context.XmlHelper().AppendElement("fdt:Display", value);
        std::string text = com::CStr(Transient.IsEmpty() ? com::Variant("") : Transient);
        if (!Unit.empty()) {
            text += " [" + Unit + "]";
        }
        display.SetAttribute("string", text);
        node.SetAttribute("statusFlag", (Flags & 0x4) ? "invalid" : "ok");
        return true;
    }
    bool IPrivateDataElement_WriteToDocVariable(xml::XmlNode node, DTMContext&) override {
        node.SetAttribute("fdt:display", com::CStr(Transient.IsEmpty() ? com::Variant("") : Transient));
        return true;
    }
    bool IPrivateDataElement_IsUploadParam(DTMContext&) override { return true; }
    bool IPrivateDataElement_IsDownloadParam(DTMContext&) override { return true; }
    bool IPrivateDataElement_IsDeviceCommand(DTMContext&) override { return false; }
    int32_t IPrivateDataElement_NestProcessLevel() const override { return Nest; }
    void IPrivateDataElement_NestProcessLevel(int32_t value) override { Nest = value; }

    std::string Name;
    com::Variant Transient, Persistent, Device;
    bool Numeric = true;
    std::string Unit;
    std::string Descriptor;
    int32_t Flags = 0;
    int32_t Mode = 0;
    int32_t Nest = 0;
};

// Records the function manager calls it receives.
class RecordingFunctions : public IPrivateFunctions {
public:
    bool IPrivateFunctions_OnGUIRequest(DTMContext&, const std::string& text, GUIRequestCode code,
                                        const com::Variant& data) override {
        Log.push_back("request " + std::to_string(code) + " " + com::CStr(data) + " " + text);
        return code == drcSaveRequest;
    }
    std::string IPrivateFunctions_GetFunctions(DTMContext&, OperationPhase& phase) override {
        Log.push_back("functions " + phase.Phase());
        return {};
    }
    bool IPrivateFunctions_InvokeFunctionRequest(DTMContext&, const std::string& id,
                                                 FunctionCallHelper& call) override {
        Log.push_back("invoke " + id + " " + std::to_string(call.FunctionId()));
        return true;
    }
    std::string IPrivateFunctions_GetActiveXProgId(DTMContext&, FunctionCallHelper&) override { return {}; }
    std::string IPrivateFunctions_GetDocumentation(DTMContext&, FunctionCallHelper&) override { return {}; }
    std::vector<std::string> Log;
};

// A frame container that also takes the DTM's notifications.
class RecordingContainer : public fdt::IFdtContainer, public RecordingDtmEvents {
public:
    bool IFdtContainer_SaveRequest(const std::string& tag) override {
        Log.push_back("save " + tag);
        return true;
    }
};

// A data folder of its own below the temporary folder, removed with the fixture.
class DataFolder {
public:
    explicit DataFolder(const std::string& name)
        : m_Path(std::filesystem::temp_directory_path() /
                 ("runtime_facade_" + std::to_string(::getpid()) + "_" + name)) {
        std::filesystem::remove_all(m_Path);
        std::filesystem::create_directories(m_Path / "XMLData");
        std::filesystem::create_directories(m_Path / "Dictionary");
    }
    ~DataFolder() { std::filesystem::remove_all(m_Path); }
    DataFolder(const DataFolder&) = delete;
    DataFolder& operator=(const DataFolder&) = delete;

    void Write(const std::string& relative, const std::string& text) const {
        std::ofstream(m_Path / relative, std::ios::binary) << text;
    }
    std::string Path() const { return m_Path.string(); }
    std::string XmlData() const { return (m_Path / "XMLData").string() + "/"; }

private:
    std::filesystem::path m_Path;
};

inline std::string TestName() {
    return ::testing::UnitTest::GetInstance()->current_test_info()->name();
}

} // namespace platform::runtime::testing
