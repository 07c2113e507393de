// Tests of the device directory, physical block and manufacturer-specific parameters inside the whole model
// build (addressing pass, final flags) and of their handlers reached through the real change propagation.
#include "blocks/tables/FlowmeterBlockTables.h"

#include "blocks/tables/DataModel_Manufacturer.h"
#include "datamodel/clsDataElement.h"
#include "datamodel/clsDataModel.h"
#include "platform/runtime/DTMContext.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace datamodel;
using platform::com::Variant;

const std::string TB = "TRANS/1/FlowVarAr/";

class WholeModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_Model->BlockTables(blocks::tables::FlowmeterTables());
        Params().DataModel(m_Model);
        Params().CreateModel();
        for (const auto& element : Params()) {
            auto e = std::dynamic_pointer_cast<clsDataElement>(element);
            e->TransientValue = e->InitialValue;
            e->DeviceValue = e->InitialValue;
            e->PersistentValue = e->InitialValue;
            e->nTransientUnit = e->nDeviceUnit = e->nPersistentUnit = e->nInitUnit;
        }
    }
    platform::runtime::Parameters& Params() { return m_Context->Parameters(); }
    std::shared_ptr<clsDataElement> Get(const std::string& path) {
        auto e = std::dynamic_pointer_cast<clsDataElement>(Params().GetElement(path));
        EXPECT_TRUE(e) << path;
        return e;
    }
    void Change(const std::string& path, const Variant& value) {
        auto e = Get(path);
        e->TransientValue = value;
        Params().NotifyDataChanged(e, "");
    }

    std::shared_ptr<platform::runtime::DTMContext> m_Context =
        std::make_shared<platform::runtime::DTMContext>();
    std::shared_ptr<clsDataModel> m_Model = std::make_shared<clsDataModel>();
};

struct AddressCase {
    const char* path;
    int16_t slot;
    int16_t index;
    int32_t flags;
};

TEST_F(WholeModelTest, AddressesAndFinalFlags) {
    const std::vector<AddressCase> cases{
        {"DEVICE_DIR/Header/No_Dir_Entries", 1, 0, 1},
        {"DEVICE_DIR/Comp_Dir_Entry_FB_3/No_Pars", 1, 1, 1},
        {"PHYS/BLK_OBJ/Class", 0, 16, 1},
        {"PHYS/TAG_DESC", 0, 18, 0},
        // The dynamic bit of the declarations is cleared by the build's final pass.
        {"PHYS/MODE_BLK/Actual", 0, 22, 1},
        {"PHYS/DIAGNOSIS", 0, 29, 1},
        {"PHYS/DIAGNOSIS_EXTENSION", 0, 30, 1},
        {"PHYS/DIAGNOSIS_MASK", 0, 31, 1},
        {"PHYS/HW_WRITE_PROTECTION", 0, 41, 1},
        {"PHYS/MANU/ACCESS_LEVEL", 0, 50, 1},
        {"PHYS/MANU/CONE_NUMBER_TEXT", 0, 69, 1},
        {"PHYS/CHANNEL", -1, -1, 1},
        {"TRANS/1/FlowVarAr/MANU/CUT_OFF_HYSTERESIS", 4, 69, 0},
        {"TRANS/1/FlowVarAr/MANU/SENSOR_OUT", 4, 70, 1},
        {"TRANS/1/FlowVarAr/MANU/TAB_UNIT", 4, 96, 1},
        {"TRANS/1/FlowVarAr/CHANNEL", -1, -1, 1},
        {"~/ZERO_POINT_ADJUST", -1, -1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        auto e = Get(c.path);
        ASSERT_TRUE(e);
        EXPECT_EQ(e->Slot, c.slot);
        EXPECT_EQ(e->index, c.index);
        EXPECT_EQ(e->StatusFlags(), c.flags);
    }
}

TEST_F(WholeModelTest, DirectoryEntriesOfEveryBlock) {
    const struct {
        const char* entry;
        int16_t slotPos;
        int16_t slot, begin, pars;
    } cases[] = {{"PB", 12, 0, 16, 54},
                 {"TB_1", 16, 4, 16, 82},
                 {"FB_1", 20, 1, 16, 46},
                 {"FB_2", 24, 2, 16, 36},
                 {"FB_3", 28, 3, 16, 36}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        const std::string p = std::string("DEVICE_DIR/Comp_Dir_Entry_") + c.entry + "/";
        EXPECT_EQ(Get(p + "Slot")->DataPosition, c.slotPos);
        EXPECT_EQ(Get(p + "No_Pars")->DataPosition, c.slotPos + 2);
        EXPECT_EQ(Get(p + "Slot")->InitialValue, Variant::Integer(c.slot));
        EXPECT_EQ(Get(p + "Begin_Index")->InitialValue, Variant::Integer(c.begin));
        EXPECT_EQ(Get(p + "No_Pars")->InitialValue, Variant::Integer(c.pars));
    }
    EXPECT_EQ(Params().GetElements("DEVICE_DIR/").size(), 17u + 20u);
    for (const auto& element : Params().GetElements("DEVICE_DIR/")) {
        auto e = std::dynamic_pointer_cast<clsDataElement>(element);
        EXPECT_EQ(e->ElementMode & (emUpload | emDownload), 0) << e->Name;
    }
}

TEST_F(WholeModelTest, FreeTextValidityThroughThePropagation) {
    Change("PHYS/MANU/FLOAT_SHAPE", Variant::Integer(249));
    EXPECT_TRUE(Get("PHYS/MANU/FLOAT_SHAPE_TEXT")->Validity());
    Change("PHYS/MANU/FLOAT_SHAPE", Variant::Integer(252));
    EXPECT_FALSE(Get("PHYS/MANU/FLOAT_SHAPE_TEXT")->Validity());
}

TEST_F(WholeModelTest, IdentNumberThroughThePropagationKeepsBothSetFormsInStep) {
    Change("PHYS/IDENT_NUMBER_SELECTOR", Variant::Integer(0));
    EXPECT_EQ(Get("SlaveBusParamSet_WholeString")->TransientValue.AsString().substr(44, 4), "9740");
}

TEST_F(WholeModelTest, WriteLockingThroughTheRealDataSetPass) {
    Change("PHYS/WRITE_LOCKING", Variant::Integer(0));
    EXPECT_FALSE(blocks::tables::ManuPBWriteLockingGuard());
}

struct UnitChangeCase {
    const char* unitParameter;
    int16_t newUnit;
    std::vector<std::pair<const char*, double>> values; // dependants and their values afterwards
};

TEST_F(WholeModelTest, UnitParametersConvertTheirDependants) {
    const std::vector<UnitChangeCase> cases{
        {"MANU/TAB_UNIT", 1353, {{"MANU/LOWER_RANGE_LIMIT", 0.0}, {"MANU/UPPER_RANGE_LIMIT", 400.0}}},
        {"MANU/DENSITY_UNIT", 1097, {{"MANU/DENSITY", 1000.0}}},
        {"MANU/VISCOSITY_UNIT", 1161, {{"MANU/VISCOSITY", 0.01}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.unitParameter);
        Change(TB + c.unitParameter, Variant::Integer(c.newUnit));
        for (const auto& [path, value] : c.values) {
            auto e = Get(TB + path);
            EXPECT_EQ(e->nTransientUnit, c.newUnit) << path;
            EXPECT_NEAR(platform::com::CDbl(e->TransientValue), value, 1e-4 * (1 + value)) << path;
        }
    }
    // The temperature and pressure unit parameters only name their unit.
    Change(TB + "MANU/TEMPERATURE_UNIT", Variant::Integer(1001));
    EXPECT_EQ(Get(TB + "MANU/TEMPERATURE")->nTransientUnit, 1000);
}

TEST_F(WholeModelTest, VolumeFlowUnitChangeMovesTheHysteresis) {
    Get(TB + "MANU/CUT_OFF_HYSTERESIS")->TransientValue = Variant::Single(0.5f);
    Change(TB + "VOLUME_FLOW_UNITS", Variant::Integer(1353));
    auto hysteresis = Get(TB + "MANU/CUT_OFF_HYSTERESIS");
    EXPECT_EQ(hysteresis->nTransientUnit, 1353);
    EXPECT_NEAR(platform::com::CDbl(hysteresis->TransientValue), 500.0, 1e-3);
}

TEST_F(WholeModelTest, ZeroPointAdjustmentReachesTheLatch) {
    Change(TB + "ZERO_POINT_ADJUST", Variant::Integer(1));
    EXPECT_EQ(platform::com::CInt(Get("~/ZERO_POINT_ADJUST")->TransientValue), 1);
}

} // namespace
