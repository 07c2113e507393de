// Small fakes of the runtime's interfaces for the runtime's own tests: a plain element, a model and a
// view that write what they are told into one shared log.
#pragma once

#include "platform/com/Variant.h"
#include "platform/runtime/DTMContext.h"
#include "platform/runtime/IPrivateChannel.h"
#include "platform/runtime/IPrivateDataElement.h"
#include "platform/runtime/IPrivateDataModel.h"
#include "platform/runtime/IPrivateGUI.h"
#include "platform/xml/XmlNode.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace platform::runtime::testing {

using Log = std::vector<std::string>;

class FakeElement : public IPrivateDataElement {
public:
    explicit FakeElement(std::string name) : m_Name(std::move(name)) {}

    std::string IPrivateDataElement_Name() const override { return m_Name; }
    void IPrivateDataElement_Name(const std::string& value) override { m_Name = value; }
    int32_t IPrivateDataElement_ValueType() const override { return m_ValueType; }
    void IPrivateDataElement_ValueType(int32_t value) override { m_ValueType = value; }
    int32_t IPrivateDataElement_ValueTypeLength() const override { return m_Length; }
    void IPrivateDataElement_ValueTypeLength(int32_t value) override { m_Length = value; }
    int32_t IPrivateDataElement_StatusFlags() const override { return m_Flags; }
    void IPrivateDataElement_StatusFlags(int32_t value) override { m_Flags = value; }
    int32_t IPrivateDataElement_ElementMode() const override { return m_Mode; }
    void IPrivateDataElement_ElementMode(int32_t value) override { m_Mode = value; }
    com::Variant IPrivateDataElement_TransientValue() const override { return m_Transient; }
    void IPrivateDataElement_TransientValue(const com::Variant& value) override { m_Transient = value; }
    com::Variant IPrivateDataElement_PersistentValue() const override { return m_Persistent; }
    void IPrivateDataElement_PersistentValue(const com::Variant& value) override { m_Persistent = value; }
    com::Variant IPrivateDataElement_DeviceValue() const override { return m_Device; }
    void IPrivateDataElement_DeviceValue(const com::Variant& value) override { m_Device = value; }

    bool IPrivateDataElement_InitNew(const com::Variant&, const com::Variant&) override {
        Record("InitNew");
        return true;
    }
    bool IPrivateDataElement_ReadFromPropBag(com::PropertyBag&, DTMContext&) override {
        Record("ReadFromPropBag");
        return ReadResult;
    }
    bool IPrivateDataElement_WriteToPropBag(com::PropertyBag&, DTMContext&) override {
        Record("WriteToPropBag");
        return true;
    }
    bool IPrivateDataElement_ReadFromDtmVariable(xml::XmlNode, DTMContext&) override { return false; }
    bool IPrivateDataElement_WriteToDtmVariable(xml::XmlNode, DTMContext&) override { return true; }
    bool IPrivateDataElement_WriteToDocVariable(xml::XmlNode, DTMContext&) override { return true; }
    bool IPrivateDataElement_IsUploadParam(DTMContext&) override { return false; }
    bool IPrivateDataElement_IsDownloadParam(DTMContext&) override { return false; }
    bool IPrivateDataElement_IsDeviceCommand(DTMContext&) override { return false; }
    int32_t IPrivateDataElement_NestProcessLevel() const override { return m_NestProcessLevel; }
    void IPrivateDataElement_NestProcessLevel(int32_t value) override { m_NestProcessLevel = value; }

    Log* SharedLog = nullptr;
    bool ReadResult = true;

private:
    void Record(const std::string& what) {
        if (SharedLog) {
            SharedLog->push_back(what + ":" + m_Name);
        }
    }

    std::string m_Name;
    int32_t m_ValueType = 0;
    int32_t m_Length = -1;
    int32_t m_Flags = 0;
    int32_t m_Mode = 0;
    int32_t m_NestProcessLevel = 0;
    com::Variant m_Transient, m_Persistent, m_Device;
};

// Records "model:<name>@<level>" for every change it handles and runs the announcements a test gives
// for that element's name.
class FakeModel : public IPrivateDataModel {
public:
    explicit FakeModel(Log& log) : m_Log(log) {}

    std::string IPrivateDataModel_DTMName() override { return "Fake"; }
    std::string IPrivateDataModel_DTMVendor() override { return "Vendor"; }
    std::string IPrivateDataModel_DTMVersion() override { return "1.0.0"; }
    com::Variant IPrivateDataModel_DTMDate() override { return com::Variant::Date(0); }
    std::string IPrivateDataModel_DTMDescriptor() override { return "Descriptor"; }

    void IPrivateDataModel_CreateModel(DTMContext& context) override {
        m_Log.push_back("model:CreateModel ready=" + std::to_string(context.Parameters().IsReady()));
        if (OnCreate) {
            OnCreate(context);
        }
    }
    void IPrivateDataModel_SetLanguage(DTMContext&, int32_t languageId) override {
        m_Log.push_back("model:SetLanguage " + std::to_string(languageId));
    }
    void IPrivateDataModel_DataChanged(const ElementPtr& element, DTMContext& context) override {
        const std::string name = element->IPrivateDataElement_Name();
        m_Log.push_back("model:" + name + "@" + std::to_string(context.Parameters().NestingLevel()));
        auto it = Announces.find(name);
        if (it != Announces.end()) {
            for (const std::string& target : it->second) {
                context.Parameters().NotifyDataChanged(context.Parameters().GetElement(target));
            }
        }
        if (name == FailOn) {
            throw com::ComError(1234, "propagation failed", "FakeModel");
        }
    }
    // A whole-data-set pass as the data model runs it: each element's propagation inside a change
    // scope, so that announcements made meanwhile arrive one level deeper.
    void IPrivateDataModel_DataSetChanged(DTMContext& context) override {
        m_Log.push_back("model:DataSetChanged");
        for (const ElementPtr& element : context.Parameters().Elements()) {
            Parameters::ChangeScope scope(context.Parameters(), element);
            auto it = Announces.find(element->IPrivateDataElement_Name());
            if (it != Announces.end()) {
                for (const std::string& target : it->second) {
                    context.Parameters().NotifyDataChanged(context.Parameters().GetElement(target));
                }
            }
        }
    }
    bool IPrivateDataModel_BuildTransactionRequest(DTMContext&, TransactionRequest&, bool,
                                                   const ElementPtr&) override {
        return false;
    }
    bool IPrivateDataModel_ReadTransactionResponse(DTMContext&, TransactionRequest&, bool,
                                                   const ElementPtr&) override {
        return false;
    }

    std::map<std::string, std::vector<std::string>> Announces;
    std::string FailOn;
    std::function<void(DTMContext&)> OnCreate;

private:
    Log& m_Log;
};

class FakeView : public IPrivateGUI {
public:
    FakeView(Log& log, std::string name) : m_Log(log), m_Name(std::move(name)) {}

    void IPrivateGUI_ParameterChanged(const ElementPtr& element, const std::string&) override {
        m_Log.push_back(m_Name + ":" + element->IPrivateDataElement_Name());
        if (ThrowOnChange) {
            throw com::ComError(99, "view failed", m_Name);
        }
    }
    void IPrivateGUI_ParameterSetChanged() override { m_Log.push_back(m_Name + ":ParameterSetChanged"); }
    void IPrivateGUI_LockStateChanged(bool locked) override {
        m_Log.push_back(m_Name + ":Lock " + std::to_string(locked));
    }
    void IPrivateGUI_SetLanguage(int32_t languageId) override {
        m_Log.push_back(m_Name + ":SetLanguage " + std::to_string(languageId));
    }
    bool IPrivateGUI_ValidateParameters() override { return Valid; }
    bool IPrivateGUI_CloseGUI() override { return true; }

    bool ThrowOnChange = false;
    bool Valid = true;

private:
    Log& m_Log;
    std::string m_Name;
};

class FakeChannel : public IPrivateChannel {
public:
    void IPrivateChannel_Parent(ChannelCollection* parent) override { m_Parent = parent; }
    ChannelCollection* IPrivateChannel_Parent() const override { return m_Parent; }
    void IPrivateChannel_ChannelId(const std::string& value) override { m_Id = value; }
    std::string IPrivateChannel_ChannelId() const override { return m_Id; }
    void IPrivateChannel_Active(bool value) override { m_Active = value; }
    bool IPrivateChannel_Active() const override { return m_Active; }
    std::string IPrivateChannel_ProtocolId() const override { return "036D1497-387B-11D4-86E1-00E0987270B9"; }
    bool IPrivateChannel_InitNew(const com::Variant&, const com::Variant&) override { return true; }
    bool IPrivateChannel_ReadFromPropBag(com::PropertyBag&, DTMContext&) override { return true; }
    bool IPrivateChannel_WriteToPropBag(com::PropertyBag&, DTMContext&) override { return true; }
    bool IPrivateChannel_ReadFromChannelParameter(ProfibusChannelParameter&, DTMContext&) override {
        return false;
    }
    bool IPrivateChannel_WriteToChannelParameter(ProfibusChannelParameter&, DTMContext&) override {
        return false;
    }

private:
    ChannelCollection* m_Parent = nullptr;
    std::string m_Id;
    bool m_Active = true;
};

} // namespace platform::runtime::testing
