// Tests of the device directory, physical block and manufacturer-specific tables as they stand right after
// their builders: a few rows of every table and every kind of computed cell.
#include "blocks/tables/DataModel_Manufacturer.h"
#include "blocks/tables/DataModel_P3_DeviceDir.h"

#include "blocks/tables/DeviceConstants.h"
#include "datamodel/clsDataElement.h"
#include "platform/runtime/DTMContext.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace blocks::tables;
using namespace datamodel;
using platform::com::Variant;

// Expected state of one element; defaults are what the add-parameter operation gives.
struct RowCase {
    std::string path;
    int32_t type;
    int32_t length;
    Variant initial;
    int16_t relIndex = -1;
    int16_t dataPos = -1;
    int32_t mode = 144;
    int32_t flags = 0;
    int32_t blockType = pbfNoneBlock;
    int16_t blockNumber = -1;
    int16_t unit = 0;
    int32_t level = 1;
    int32_t controlType = ctSingleValue;
    bool rawByteOrder = false;
    bool validity = true;
    bool optional = false;
    bool extraAccess = false;
    std::optional<std::pair<Variant, Variant>> range{};
};

Variant Blanks(size_t n) {
    return Variant::String(std::string(n, ' '));
}
Variant Padded(std::string text, size_t n) {
    text.resize(n, ' ');
    return Variant::String(text);
}

class TablesTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_Context->DTMDeviceInfo().DeviceTypeName = "Tarvo3-PA";
        CreateDeviceDirParameters(Params());
        CreatePBParameters(0, *m_Context);
        CreateManuPBParameters(0, *m_Context);
        CreateManuTBParameters(1, *m_Context);
    }
    platform::runtime::Parameters& Params() { return m_Context->Parameters(); }
    std::shared_ptr<clsDataElement> Get(const std::string& path) {
        return std::dynamic_pointer_cast<clsDataElement>(Params().GetElement(path));
    }
    void Check(const std::vector<RowCase>& cases) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.path);
            auto e = Get(c.path);
            ASSERT_TRUE(e);
            EXPECT_EQ(e->ValueType, c.type);
            EXPECT_EQ(e->ValueTypeLength, c.length);
            EXPECT_EQ(e->InitialValue, c.initial) << e->InitialValue.TypeName();
            EXPECT_EQ(e->RelIndex, c.relIndex);
            EXPECT_EQ(e->DataPosition, c.dataPos);
            EXPECT_EQ(e->ElementMode, c.mode);
            EXPECT_EQ(e->StatusFlags(), c.flags);
            EXPECT_EQ(e->BlockType, c.blockType);
            EXPECT_EQ(e->BlockNumber, c.blockNumber);
            EXPECT_EQ(e->nInitUnit, c.unit);
            EXPECT_EQ(e->RequiredUserLevel, c.level);
            EXPECT_EQ(e->ControlType(), c.controlType);
            EXPECT_EQ(e->RawByteOrder, c.rawByteOrder);
            EXPECT_EQ(e->Validity(), c.validity);
            EXPECT_EQ(e->ParamOptional(), c.optional);
            EXPECT_EQ(e->ExtraAccess, c.extraAccess);
            Variant min, max;
            const bool hasRange = e->GetRange(0, min, max);
            ASSERT_EQ(hasRange, c.range.has_value());
            if (hasRange) {
                EXPECT_EQ(min, c.range->first);
                EXPECT_EQ(max, c.range->second);
            }
        }
    }
    std::shared_ptr<platform::runtime::DTMContext> m_Context =
        std::make_shared<platform::runtime::DTMContext>();
};

constexpr int32_t DD = pbfDeviceDirectory;
constexpr int32_t PB = pbfPhysicalBlock;
constexpr int32_t TB = pbfTransducerBlock;

TEST_F(TablesTest, DeviceDirectoryRows) {
    Check({
        {.path = "DEVICE_DIR/Header/",
         .type = vtRecord,
         .length = 0,
         .initial = {},
         .relIndex = 0,
         .mode = 0,
         .blockType = DD,
         .blockNumber = 0},
        {.path = "DEVICE_DIR/Header/Dir_Rev_No",
         .type = vtUnsigned16,
         .length = 2,
         .initial = Variant::Integer(1),
         .relIndex = 0,
         .dataPos = 2,
         .mode = 0,
         .flags = 1,
         .blockType = DD,
         .blockNumber = 0},
        {.path = "DEVICE_DIR/Comp_List_Dir_Entries/Begin_TB_Entry_No",
         .type = vtUnsigned8,
         .length = 1,
         .initial = Variant::Integer(5),
         .relIndex = 1,
         .dataPos = 5,
         .mode = 0,
         .flags = 1,
         .blockType = DD,
         .blockNumber = 0},
        // Read as a number by the model build and the slave parameter set.
        {.path = "DEVICE_DIR/Comp_List_Dir_Entries/Number_FB",
         .type = vtUnsigned16,
         .length = 2,
         .initial = Variant::Integer(3),
         .relIndex = 1,
         .dataPos = 10,
         .mode = 0,
         .flags = 1,
         .blockType = DD,
         .blockNumber = 0},
        // The physical block's entry with the values its builder sets.
        {.path = "DEVICE_DIR/Comp_Dir_Entry_PB/",
         .type = vtRecord,
         .length = 0,
         .initial = {},
         .relIndex = 1,
         .blockType = DD,
         .blockNumber = 0},
        {.path = "DEVICE_DIR/Comp_Dir_Entry_PB/Slot",
         .type = vtUnsigned8,
         .length = 1,
         .initial = Variant::Integer(0),
         .relIndex = 1,
         .dataPos = 12,
         .mode = 16,
         .flags = 1,
         .blockType = DD,
         .blockNumber = 0},
        {.path = "DEVICE_DIR/Comp_Dir_Entry_PB/Begin_Index",
         .type = vtUnsigned8,
         .length = 1,
         .initial = Variant::Integer(16),
         .relIndex = 1,
         .dataPos = 13,
         .mode = 16,
         .flags = 1,
         .blockType = DD,
         .blockNumber = 0},
        {.path = "DEVICE_DIR/Comp_Dir_Entry_PB/No_Pars",
         .type = vtUnsigned16,
         .length = 2,
         .initial = Variant::Integer(54),
         .relIndex = 1,
         .dataPos = 14,
         .mode = 16,
         .flags = 1,
         .blockType = DD,
         .blockNumber = 0},
    });
}

TEST_F(TablesTest, DirectoryTakesNoPartInTheDataSet) {
    int32_t count = 0;
    for (const auto& element : Params().GetElements("DEVICE_DIR/")) {
        auto e = std::dynamic_pointer_cast<clsDataElement>(element);
        ++count;
        if (e->Name.back() != '/') {
            EXPECT_TRUE(e->ElementMode == 0 || e->ElementMode == 16) << e->Name;
        }
    }
    EXPECT_EQ(count, 17 + 4);
}

TEST_F(TablesTest, PhysicalBlockRows) {
    Check({
        {.path = "PHYS/BLK_OBJ/",
         .type = vtRecord,
         .length = 0,
         .initial = {},
         .relIndex = 0,
         .mode = 1,
         .blockType = PB,
         .blockNumber = 0},
        {.path = "PHYS/BLK_OBJ/Reserved",
         .type = vtUnsigned8,
         .length = 1,
         .initial = {},
         .relIndex = 0,
         .dataPos = 0,
         .flags = 1,
         .blockType = PB,
         .blockNumber = 0},
        {.path = "PHYS/BLK_OBJ/Class",
         .type = vtUnsigned8,
         .length = 1,
         .initial = Variant::Integer(250),
         .relIndex = 0,
         .dataPos = 3,
         .flags = 1,
         .blockType = PB,
         .blockNumber = 0,
         .controlType = ctValueList},
        {.path = "PHYS/BLK_OBJ/DD_Reference",
         .type = vtInteger32,
         .length = 4,
         .initial = {},
         .relIndex = 0,
         .dataPos = 4,
         .flags = 1,
         .blockType = PB,
         .blockNumber = 0},
        // then-InitialValue cells replace the empty value of the add.
        {.path = "PHYS/BLK_OBJ/Number_of_Parameters",
         .type = vtUnsigned16,
         .length = 2,
         .initial = Variant::Integer(54),
         .relIndex = 0,
         .dataPos = 15,
         .flags = 1,
         .blockType = PB,
         .blockNumber = 0},
        {.path = "PHYS/BLK_OBJ/Address_of_View_1",
         .type = vtUnsigned16,
         .length = 2,
         .initial = Variant::Integer(240),
         .relIndex = 0,
         .dataPos = 17,
         .flags = 1,
         .blockType = PB,
         .blockNumber = 0},
        {.path = "PHYS/ST_REV",
         .type = vtUnsigned16,
         .length = 2,
         .initial = Variant::Integer(0),
         .relIndex = 1,
         .dataPos = 0,
         .mode = 145,
         .flags = 1,
         .blockType = PB,
         .blockNumber = 0},
        {.path = "PHYS/TAG_DESC",
         .type = vtString,
         .length = 32,
         .initial = Blanks(32),
         .relIndex = 2,
         .dataPos = 0,
         .mode = 147,
         .blockType = PB,
         .blockNumber = 0,
         .level = 2},
        {.path = "PHYS/MODE_BLK/Permitted",
         .type = vtUnsigned8,
         .length = 1,
         .initial = Variant::Integer(8),
         .relIndex = 6,
         .dataPos = 1,
         .flags = 3,
         .blockType = PB,
         .blockNumber = 0,
         .controlType = ctBitList},
        {.path = "PHYS/ALARM_SUM/Disabled",
         .type = vtUnsigned16,
         .length = 2,
         .initial = Variant::Integer(0),
         .relIndex = 7,
         .dataPos = 6,
         .flags = 3,
         .blockType = PB,
         .blockNumber = 0,
         .controlType = ctBitList},
        {.path = "PHYS/HARDWARE_REVISION",
         .type = vtString,
         .length = 16,
         .initial = Variant::String("4806152937_A    "),
         .relIndex = 9,
         .dataPos = 0,
         .mode = 145,
         .flags = 1,
         .blockType = PB,
         .blockNumber = 0},
        {.path = "PHYS/DEVICE_MAN_ID",
         .type = vtUnsigned16,
         .length = 2,
         .initial = Variant::Integer(DeviceManId),
         .relIndex = 10,
         .dataPos = 0,
         .mode = 145,
         .flags = 1,
         .blockType = PB,
         .blockNumber = 0},
        {.path = "PHYS/DEVICE_ID",
         .type = vtString,
         .length = 16,
         .initial = Variant::String("Tarvo3-PA"),
         .relIndex = 11,
         .dataPos = 0,
         .mode = 145,
         .flags = 1,
         .blockType = PB,
         .blockNumber = 0},
        {.path = "PHYS/DEVICE_SER_NUM",
         .type = vtString,
         .length = 16,
         .initial = Blanks(16),
         .relIndex = 12,
         .dataPos = 0,
         .mode = 145,
         .flags = 1,
         .blockType = PB,
         .blockNumber = 0},
        // Byte arrays: zero bytes from the add, raw byte order except the extension.
        {.path = "PHYS/DIAGNOSIS",
         .type = vtByteArray,
         .length = 4,
         .initial = Variant::ByteArray({0, 0, 0, 0}),
         .relIndex = 13,
         .dataPos = 0,
         .mode = 145,
         .flags = 3,
         .blockType = PB,
         .blockNumber = 0,
         .controlType = ctBitList,
         .rawByteOrder = true},
        {.path = "PHYS/DIAGNOSIS_EXTENSION",
         .type = vtByteArray,
         .length = 6,
         .initial = Variant::ByteArray({0, 0, 0, 0, 0, 0}),
         .relIndex = 14,
         .dataPos = 0,
         .mode = 145,
         .flags = 3,
         .blockType = PB,
         .blockNumber = 0,
         .controlType = ctBitList,
         .rawByteOrder = false},
        {.path = "PHYS/DIAGNOSIS_MASK",
         .type = vtByteArray,
         .length = 4,
         .initial = Variant::ByteArray({0x31, 0xB8, 0x00, 0x80}),
         .relIndex = 15,
         .dataPos = 0,
         .mode = 145,
         .flags = 1,
         .blockType = PB,
         .blockNumber = 0,
         .controlType = ctBitList,
         .rawByteOrder = true},
        {.path = "PHYS/DIAGNOSIS_MASK_EXTENSION",
         .type = vtByteArray,
         .length = 6,
         .initial = Variant::ByteArray({0x7F, 0x0F, 0x03, 0x00, 0x00, 0x00}),
         .relIndex = 16,
         .dataPos = 0,
         .mode = 145,
         .flags = 1,
         .blockType = PB,
         .blockNumber = 0,
         .controlType = ctBitList,
         .rawByteOrder = true},
        {.path = "PHYS/DEVICE_CERTIFICATION",
         .type = vtString,
         .length = 32,
         .initial = Padded("none", 32),
         .relIndex = 17,
         .dataPos = 0,
         .mode = 145,
         .flags = 1,
         .blockType = PB,
         .blockNumber = 0,
         .optional = true},
        {.path = "PHYS/WRITE_LOCKING",
         .type = vtUnsigned16,
         .length = 2,
         .initial = Variant::Integer(2457),
         .relIndex = 18,
         .dataPos = 0,
         .mode = 147,
         .blockType = PB,
         .blockNumber = 0,
         .level = 2,
         .controlType = ctValueList},
        {.path = "PHYS/FACTORY_RESET",
         .type = vtUnsigned16,
         .length = 2,
         .initial = Variant::Integer(0),
         .relIndex = 19,
         .dataPos = 0,
         .mode = 151,
         .blockType = PB,
         .blockNumber = 0,
         .level = 2,
         .controlType = ctValueList},
        {.path = "PHYS/DESCRIPTOR",
         .type = vtString,
         .length = 32,
         .initial = Padded("Z470 Qx7 Tarvo3-PA", 32),
         .relIndex = 20,
         .dataPos = 0,
         .mode = 147,
         .blockType = PB,
         .blockNumber = 0,
         .level = 2},
        {.path = "PHYS/DEVICE_MESSAGE",
         .type = vtString,
         .length = 32,
         .initial = Variant::String("Vorelt Variable Area Flow Meter "),
         .relIndex = 21,
         .dataPos = 0,
         .mode = 147,
         .blockType = PB,
         .blockNumber = 0,
         .level = 2},
        {.path = "PHYS/LOCAL_OP_ENA",
         .type = vtUnsigned8,
         .length = 1,
         .initial = Variant::Integer(1),
         .relIndex = 23,
         .dataPos = 0,
         .mode = 0,
         .flags = 1,
         .blockType = PB,
         .blockNumber = 0,
         .controlType = ctValueList,
         .optional = true},
        {.path = "PHYS/HW_WRITE_PROTECTION",
         .type = vtUnsigned8,
         .length = 1,
         .initial = Variant::Integer(0),
         .relIndex = 25,
         .dataPos = 0,
         .mode = 0,
         .flags = 1,
         .blockType = PB,
         .blockNumber = 0,
         .controlType = ctValueList,
         .optional = true},
    });
    EXPECT_EQ(Get("PHYS/DEVICE_MESSAGE")->InitialValue.AsString().size(), 32u);
}

TEST_F(TablesTest, ManufacturerPhysicalRows) {
    Check({
        {.path = "PHYS/MANU/ACCESS_LEVEL",
         .type = vtUnsigned8,
         .length = 1,
         .initial = Variant::Integer(1),
         .relIndex = 34,
         .dataPos = 0,
         .mode = 145,
         .flags = 3,
         .blockType = PB,
         .blockNumber = 0,
         .controlType = ctValueList},
        {.path = "PHYS/MANU/SOFTWARE_ID_NUM",
         .type = vtString,
         .length = 16,
         .initial = Padded(std::string(SoftwareIdNumDigits), 16),
         .relIndex = 35,
         .dataPos = 0,
         .mode = 145,
         .flags = 1,
         .blockType = PB,
         .blockNumber = 0},
        {.path = "PHYS/MANU/ELECTRONIC_SER_NUM",
         .type = vtString,
         .length = 8,
         .initial = Blanks(8),
         .relIndex = 37,
         .dataPos = 0,
         .mode = 145,
         .flags = 1,
         .blockType = PB,
         .blockNumber = 0},
        {.path = "PHYS/MANU/FLOAT_SHAPE",
         .type = vtUnsigned8,
         .length = 1,
         .initial = Variant::Integer(252),
         .relIndex = 39,
         .dataPos = 0,
         .mode = 145,
         .flags = 1,
         .blockType = PB,
         .blockNumber = 0,
         .controlType = ctValueList,
         .extraAccess = true},
        {.path = "PHYS/MANU/CONE_NUMBER_TEXT",
         .type = vtString,
         .length = 16,
         .initial = Blanks(16),
         .relIndex = 53,
         .dataPos = 0,
         .mode = 145,
         .flags = 1,
         .blockType = PB,
         .blockNumber = 0,
         .validity = false,
         .extraAccess = true},
        // Neither addressed nor transferred.
        {.path = "PHYS/CHANNEL", .type = vtUnsigned16, .length = 2, .initial = {}, .mode = 0, .flags = 1},
    });
    EXPECT_EQ(std::string(SoftwareIdNumDigits).size(), 10u);
}

TEST_F(TablesTest, ManufacturerTransducerRows) {
    const std::string p = "TRANS/1/FlowVarAr/";
    Check({
        {.path = p + "MANU/CUT_OFF_HYSTERESIS",
         .type = vtFloat,
         .length = 4,
         .initial = Variant::Double(0.0),
         .relIndex = 53,
         .dataPos = 0,
         .mode = 147,
         .blockType = TB,
         .blockNumber = 1,
         .unit = 1349,
         .range = std::pair{Variant::Double(0.0), Variant::Double(0.0)}},
        {.path = p + "MANU/SENSOR_TEMPERATURE",
         .type = vtFloat,
         .length = 4,
         .initial = Variant::Double(0.0),
         .relIndex = 55,
         .dataPos = 0,
         .mode = 145,
         .flags = 3,
         .blockType = TB,
         .blockNumber = 1,
         .unit = 1001},
        {.path = p + "MANU/NAME_OF_FLUID",
         .type = vtString,
         .length = 32,
         .initial = Blanks(32),
         .relIndex = 59,
         .dataPos = 0,
         .mode = 145,
         .flags = 1,
         .blockType = TB,
         .blockNumber = 1},
        {.path = p + "MANU/TEMPERATURE",
         .type = vtFloat,
         .length = 4,
         .initial = Variant::Double(190.0),
         .relIndex = 61,
         .dataPos = 0,
         .mode = 145,
         .flags = 1,
         .blockType = TB,
         .blockNumber = 1,
         .unit = 1000,
         .range = std::pair{Variant::Double(190.0), Variant::Double(580.0)}},
        {.path = p + "MANU/DENSITY_UNIT",
         .type = vtUnsigned16,
         .length = 2,
         .initial = Variant::Integer(1103),
         .relIndex = 67,
         .dataPos = 0,
         .mode = 145,
         .flags = 1,
         .blockType = TB,
         .blockNumber = 1,
         .controlType = ctValueList},
        {.path = p + "MANU/COMPR_FACTOR",
         .type = vtFloat,
         .length = 4,
         .initial = Variant::Double(1.0),
         .relIndex = 70,
         .dataPos = 0,
         .mode = 145,
         .flags = 1,
         .blockType = TB,
         .blockNumber = 1,
         .range = std::pair{Variant::Double(0.0), Variant::Double(100.0)}},
        {.path = p + "MANU/UPPER_RANGE_LIMIT",
         .type = vtFloat,
         .length = 4,
         .initial = Variant::Double(0.4),
         .relIndex = 73,
         .dataPos = 0,
         .mode = 145,
         .flags = 1,
         .blockType = TB,
         .blockNumber = 1,
         .unit = 1349},
        {.path = p + "MANU/TAB_UNIT",
         .type = vtUnsigned16,
         .length = 2,
         .initial = Variant::Integer(1349),
         .relIndex = 80,
         .dataPos = 0,
         .mode = 145,
         .flags = 1,
         .blockType = TB,
         .blockNumber = 1,
         .controlType = ctValueList},
        {.path = "~/ZERO_POINT_ADJUST",
         .type = vtUnsigned8,
         .length = 1,
         .initial = Variant::Integer(0),
         .mode = 0,
         .controlType = ctValueList},
        {.path = p + "CHANNEL", .type = vtUnsigned16, .length = 2, .initial = {}, .mode = 0, .flags = 1},
    });
}

TEST_F(TablesTest, TablesKeepTheirOrderAndCounts) {
    const auto& all = Params().Elements();
    ASSERT_EQ(all.size(), 17u + 4u + 45u + 11u + 24u);
    EXPECT_EQ(all[0]->IPrivateDataElement_Name(), "DEVICE_DIR/Header/");
    EXPECT_EQ(all[17]->IPrivateDataElement_Name(), "DEVICE_DIR/Comp_Dir_Entry_PB/");
    EXPECT_EQ(all[21]->IPrivateDataElement_Name(), "PHYS/BLK_OBJ/");
    EXPECT_EQ(all[65]->IPrivateDataElement_Name(), "PHYS/HW_WRITE_PROTECTION");
    EXPECT_EQ(all[66]->IPrivateDataElement_Name(), "PHYS/MANU/ACCESS_LEVEL");
    EXPECT_EQ(all[77]->IPrivateDataElement_Name(), "TRANS/1/FlowVarAr/MANU/CUT_OFF_HYSTERESIS");
    EXPECT_EQ(all.back()->IPrivateDataElement_Name(), "TRANS/1/FlowVarAr/CHANNEL");
}

} // namespace
