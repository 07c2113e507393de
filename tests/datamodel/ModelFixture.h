// A small block-table fixture, a channel factory and a context wired to a clsDataModel, for the model tests.
#pragma once

#include "datamodel/BlockTables.h"
#include "datamodel/FacadeServices.h"
#include "datamodel/ModelBuild.h"
#include "datamodel/clsDataElement.h"
#include "datamodel/clsDataModel.h"
#include "platform/com/PropertyBag.h"
#include "platform/os/Paths.h"
#include "platform/os/TextFile.h"
#include "platform/runtime/DTMContext.h"
#include "platform/runtime/IPrivateChannel.h"
#include "platform/runtime/IPrivateGUI.h"
#include "platform/runtime/ProfibusChannelParameter.h"

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace datamodel::testing {

using platform::com::Variant;
using platform::runtime::DTMContext;
using platform::runtime::Parameters;

// A few elements of every block, enough for addressing, records, the tag mirror, units and the diagnosis
// list. Every handler call is logged as "<handler>:<element>[:<level or number>]"; Hook runs inside every
// change handler call so that a test can announce further changes from there.
class FixtureBlockTables : public IBlockTables {
public:
    std::vector<std::string> Log;
    std::function<void(const std::string& handler, const DataElementPtr&, int32_t level)> Hook;
    int32_t TOTRows = 2; // elements per totalizer beyond ST_REV, for the benchmark to scale

    static std::shared_ptr<clsDataElement> Add(Parameters& parameters, const std::string& name,
                                               Variant initial, int32_t type, int32_t length,
                                               ProfibusBlockFlags blockType, int16_t blockNumber,
                                               int16_t relIndex, int32_t mode) {
        auto element = AddParameter(parameters, name, initial, type, length);
        element->BlockType = blockType;
        element->BlockNumber = blockNumber;
        element->RelIndex = relIndex;
        element->ElementMode = mode;
        element->StatusFlags(3); // the tables' "locked and dynamic"; the build clears the dynamic bit
        return element;
    }

    void CreateDeviceDirParameters(Parameters& parameters) override {
        Add(parameters, "DEVICE_DIR/Comp_List_Dir_Entries/Number_FB", Variant::Integer(3), vtUnsigned16, -1,
            pbfDeviceDirectory, 0, 1, 145);
    }
    void CreatePBParameters(int16_t n, DTMContext& context) override {
        auto& p = context.Parameters();
        Add(p, "PHYS/ST_REV", Variant::Integer(0), vtUnsigned16, -1, pbfPhysicalBlock, n, 0, 145);
        Add(p, "PHYS/TAG_DESC", Variant::String(std::string(32, ' ')), vtString, 32, pbfPhysicalBlock, n, 2,
            147);
        Add(p, "PHYS/WRITE_LOCKING", Variant::Integer(2457), vtUnsigned16, -1, pbfPhysicalBlock, n, 18, 147);
        Add(p, "PHYS/MODE_BLK/", Variant(), vtRecord, -1, pbfPhysicalBlock, n, 5, 145);
        Add(p, "PHYS/MODE_BLK/Target", Variant::Integer(8), vtUnsigned8, -1, pbfPhysicalBlock, n, 5, 147);
        Add(p, "PHYS/MODE_BLK/Actual", Variant::Integer(8), vtUnsigned8, -1, pbfPhysicalBlock, n, 5, 145);
        Add(p, "PHYS/MODE_BLK/Normal", Variant::Integer(8), vtUnsigned8, -1, pbfPhysicalBlock, n, 5, 144);
        Add(p, "PHYS/FACTORY_RESET", Variant::Integer(0), vtUnsigned16, -1, pbfPhysicalBlock, n, 19, 6);
        Add(p, "PHYS/DIAGNOSIS", Variant::Integer(0), vtByteArray, 4, pbfPhysicalBlock, n, 29, 1);
        Add(p, "PHYS/DIAGNOSIS_EXTENSION", Variant::Integer(0), vtByteArray, 6, pbfPhysicalBlock, n, 30, 1);
        Add(p, "PHYS/DIAGNOSIS_MASK", Variant::ByteArray({0x05, 0x01, 0, 0}), vtByteArray, 4,
            pbfPhysicalBlock, n, 31, 1);
    }
    void CreateManuPBParameters(int16_t, DTMContext&) override {}
    void CreateTBFlowVarArParameters(int16_t n, DTMContext& context) override {
        auto& p = context.Parameters();
        const std::string prefix = "TRANS/" + std::to_string(n) + "/FlowVarAr/";
        Add(p, prefix + "VOLUME_FLOW_UNITS", Variant::Integer(1349), vtUnsigned16, -1, pbfTransducerBlock, n,
            9, 147);
        auto flow = Add(p, prefix + "VOLUME_FLOW", Variant::Single(1.5f), vtFloat, -1, pbfTransducerBlock, n,
                        10, 145);
        flow->nInitUnit = 1349;
    }
    void CreateManuTBParameters(int16_t, DTMContext&) override {}
    void CreateAIParameters(int16_t n, DTMContext& context) override {
        auto& p = context.Parameters();
        const std::string prefix = "FUNC/" + std::to_string(n) + "/AI/";
        Add(p, prefix + "ST_REV", Variant::Integer(0), vtUnsigned16, -1, pbfFunctionAIBlock, n, 1, 145);
        Add(p, prefix + "CHANNEL", Variant::Integer(273), vtUnsigned16, -1, pbfFunctionAIBlock, n, 14, 147);
        Add(p, prefix + "OUT/", Variant(), vtRecord, -1, pbfFunctionAIBlock, n, 10, 1);
    }
    void CreateTOTParameters(int16_t n, DTMContext& context) override {
        auto& p = context.Parameters();
        const std::string prefix = "FUNC/" + std::to_string(n) + "/TOT/";
        Add(p, prefix + "ST_REV", Variant::Integer(0), vtUnsigned16, -1, pbfFunctionTOTBlock, n, 1, 145);
        for (int32_t i = 0; i < TOTRows; ++i) {
            Add(p, prefix + "PARAM_" + std::to_string(i), Variant::Single(static_cast<float>(i)), vtFloat, -1,
                pbfFunctionTOTBlock, n, static_cast<int16_t>(10 + i), 147);
        }
    }

    void DeviceDirParameterChanged(const DataElementPtr& e, Parameters&) override { Record("DD", e, 0); }
    void PBParameterChanged(const DataElementPtr& e, Parameters&) override { Record("PB", e, 0); }
    void ManuPBParameterChanged(const DataElementPtr& e, Parameters&, int32_t level) override {
        Record("ManuPB", e, level);
    }
    void TBFlowVarArParameterChanged(int16_t n, const DataElementPtr& e, DTMContext&) override {
        Record("TB", e, n);
    }
    void ManuTBParameterChanged(int16_t n, const DataElementPtr& e, DTMContext&) override {
        Record("ManuTB", e, n);
    }
    void AIParameterChanged(int16_t n, const DataElementPtr& e, DTMContext&) override { Record("AI", e, n); }
    void ManuAIParameterChanged(int16_t n, const DataElementPtr& e, DTMContext&) override {
        Record("ManuAI", e, n);
    }
    void TOTParameterChanged(int16_t n, const DataElementPtr& e, DTMContext&) override {
        Record("TOT", e, n);
    }
    void ManuTOTParameterChanged(int16_t n, const DataElementPtr& e, DTMContext&) override {
        Record("ManuTOT", e, n);
    }
    void UpdateManuPBDependencies(const DataElementPtr& e, Parameters&, bool b) override {
        Record("DepPB", e, b);
    }
    void UpdateManuTBValueLists(const DataElementPtr& e, Parameters&, bool b) override {
        Record("DepTB", e, b);
    }
    void AIUnitParameterChanged(const DataElementPtr& e, Parameters&, bool b) override {
        Record("DepAIUnit", e, b);
    }
    void UpdateAIUnits(const DataElementPtr& e, Parameters&, bool b) override { Record("DepAI", e, b); }
    void UpdateTOTLimitUnits(const DataElementPtr& e, Parameters&, bool b) override {
        Record("DepTOT", e, b);
    }

    void Record(const std::string& handler, const DataElementPtr& e, int32_t extra) {
        Log.push_back(handler + ":" + e->Name + ":" + std::to_string(extra));
        if (Hook) {
            Hook(handler, e, extra);
        }
    }
};

// The facade's channel stand-in: active on creation, with its own parameter object.
class FixtureChannel : public platform::runtime::IPrivateChannel, public IProfibusChannel {
public:
    FixtureChannel() : m_Parameter(std::make_shared<platform::runtime::ProfibusChannelParameter>()) {
        m_Parameter->ProtocolId = "036D1497-387B-11D4-86E1-00E0987270B9";
    }
    std::shared_ptr<platform::runtime::ProfibusChannelParameter> ProfibusChannelParameter() override {
        return m_Parameter;
    }
    void IPrivateChannel_Parent(platform::runtime::ChannelCollection* parent) override { m_Parent = parent; }
    platform::runtime::ChannelCollection* IPrivateChannel_Parent() const override { return m_Parent; }
    void IPrivateChannel_ChannelId(const std::string& value) override { m_Parameter->ChannelId = value; }
    std::string IPrivateChannel_ChannelId() const override { return m_Parameter->ChannelId; }
    void IPrivateChannel_Active(bool value) override { m_Active = value; }
    bool IPrivateChannel_Active() const override { return m_Active; }
    std::string IPrivateChannel_ProtocolId() const override { return m_Parameter->ProtocolId; }
    bool IPrivateChannel_InitNew(const Variant&, const Variant&) override { return true; }
    bool IPrivateChannel_ReadFromPropBag(platform::com::PropertyBag&, DTMContext&) override { return true; }
    bool IPrivateChannel_WriteToPropBag(platform::com::PropertyBag&, DTMContext&) override { return true; }
    bool IPrivateChannel_ReadFromChannelParameter(platform::runtime::ProfibusChannelParameter&,
                                                  DTMContext&) override {
        return true;
    }
    bool IPrivateChannel_WriteToChannelParameter(platform::runtime::ProfibusChannelParameter&,
                                                 DTMContext&) override {
        return true;
    }

private:
    std::shared_ptr<platform::runtime::ProfibusChannelParameter> m_Parameter;
    platform::runtime::ChannelCollection* m_Parent = nullptr;
    bool m_Active = true;
};

class FixtureChannelFactory : public IChannelFactory {
public:
    NewChannel CreateChannel(DTMContext&) override {
        auto channel = std::make_shared<FixtureChannel>();
        return {channel, channel->ProfibusChannelParameter()};
    }
};

// Records the slave parameter set handler's calls; Hook lets a test announce from inside.
class RecordingSlaveHandler : public ISlaveBusParamSetHandler {
public:
    std::vector<std::string> Log;
    std::function<void(const std::shared_ptr<clsDataElement>&, Parameters&, int32_t)> Hook;
    void OnSlaveBusParamSetElementChanged(const std::shared_ptr<clsDataElement>& element,
                                          Parameters& parameters, int32_t level) override {
        Log.push_back(element->Name + ":" + std::to_string(level));
        if (Hook) {
            Hook(element, parameters, level);
        }
    }
};

// Counts what the views hear.
class RecordingView : public platform::runtime::IPrivateGUI {
public:
    std::vector<std::string> Changed;
    void IPrivateGUI_ParameterChanged(const platform::runtime::ElementPtr& e, const std::string&) override {
        Changed.push_back(e->IPrivateDataElement_Name());
    }
    void IPrivateGUI_ParameterSetChanged() override {}
    void IPrivateGUI_LockStateChanged(bool) override {}
    void IPrivateGUI_SetLanguage(int32_t) override {}
    bool IPrivateGUI_ValidateParameters() override { return true; }
    bool IPrivateGUI_CloseGUI() override { return true; }
};

// A temporary installation folder holding the test dictionaries and an optional DTM.ini.
class TempInstall {
public:
    explicit TempInstall(const std::string& ini = {}) {
        static int counter = 0;
        m_Folder = std::filesystem::temp_directory_path() /
                   ("dm_install_" + std::to_string(::getpid()) + "_" + std::to_string(++counter));
        std::filesystem::create_directories(m_Folder / "Resources");
        std::filesystem::copy(std::filesystem::path(DTM_SOURCE_DIR) / "tests/data/dictionary/Dictionary",
                              m_Folder / "Dictionary", std::filesystem::copy_options::recursive);
        if (!ini.empty()) {
            platform::os::WriteTextFile((m_Folder / "Resources/DTM.ini").string(), ini);
        }
    }
    ~TempInstall() {
        std::error_code ec;
        std::filesystem::remove_all(m_Folder, ec);
    }
    TempInstall(const TempInstall&) = delete;
    TempInstall& operator=(const TempInstall&) = delete;
    std::string Folder() const { return m_Folder.string(); }
    std::string Path(const std::string& relative) const { return (m_Folder / relative).string(); }

private:
    std::filesystem::path m_Folder;
};

// A context with a clsDataModel, the fixture tables, the channel factory and the recording handler.
struct ModelContext {
    explicit ModelContext(const std::string& ini = {}) : install(ini) {
        context->InstallFolder(install.Folder());
        model->BlockTables(tables);
        model->ChannelFactory(std::make_shared<FixtureChannelFactory>());
        model->SlaveBusParamSetHandler(slave);
        context->Parameters().DataModel(model);
        context->GUIManager().RegisterGUI("view", view, true);
    }
    // Builds the model and gives every element its initial value, as a new instance does.
    void Build() {
        context->Parameters().CreateModel();
        context->Parameters().InitNew();
        tables->Log.clear();
        slave->Log.clear();
        view->Changed.clear();
    }
    std::shared_ptr<clsDataElement> Element(const std::string& path) {
        return std::dynamic_pointer_cast<clsDataElement>(context->Parameters().GetElement(path));
    }

    TempInstall install;
    std::shared_ptr<DTMContext> context = std::make_shared<DTMContext>();
    std::shared_ptr<clsDataModel> model = std::make_shared<clsDataModel>();
    std::shared_ptr<FixtureBlockTables> tables = std::make_shared<FixtureBlockTables>();
    std::shared_ptr<RecordingSlaveHandler> slave = std::make_shared<RecordingSlaveHandler>();
    std::shared_ptr<RecordingView> view = std::make_shared<RecordingView>();
};

} // namespace datamodel::testing
