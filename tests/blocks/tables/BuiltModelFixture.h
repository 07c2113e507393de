// BuiltModelFixture: a flowmeter model built by the real data model and tables in a temporary installation
// folder, with a view that records every announcement, for the block table tests.
#pragma once

#include "blocks/tables/FlowmeterBlockTables.h"
#include "datamodel/DataElementTypes.h"
#include "datamodel/FacadeServices.h"
#include "datamodel/clsDataElement.h"
#include "datamodel/clsDataModel.h"
#include "platform/com/Variant.h"
#include "platform/runtime/DTMContext.h"
#include "platform/runtime/IPrivateGUI.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace blocks::tables::testing {

// Sees every announcement after the model has handled it (nested ones first, the outer one last).
class RecordingView : public platform::runtime::IPrivateGUI {
public:
    void IPrivateGUI_ParameterChanged(const platform::runtime::ElementPtr& element,
                                      const std::string&) override {
        Announced.push_back(element->IPrivateDataElement_Name());
        if (OnAnnounce) {
            OnAnnounce(Announced.back());
        }
    }
    void IPrivateGUI_ParameterSetChanged() override {}
    void IPrivateGUI_LockStateChanged(bool) override {}
    void IPrivateGUI_SetLanguage(int32_t) override {}
    bool IPrivateGUI_ValidateParameters() override { return true; }
    bool IPrivateGUI_CloseGUI() override { return true; }

    std::vector<std::string> Announced;
    std::function<void(const std::string&)> OnAnnounce;
};

// The instance's state object with the navigation capability.
class RecordingState : public platform::com::Object, public datamodel::INavigationStructure {
public:
    void UpdateNavigationStructure(platform::runtime::DTMContext&) override { ++Calls; }
    int Calls = 0;
};

// Call Build() in the test (after IniText, if the settings file matters); the model is new and initialised.
class BuiltModel : public ::testing::Test {
protected:
    using Element = std::shared_ptr<datamodel::clsDataElement>;
    using Variant = platform::com::Variant;

    void SetUp() override {
        static std::atomic<int> counter{0};
        m_Folder = std::filesystem::temp_directory_path() /
                   ("block_tables_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
        std::filesystem::create_directories(m_Folder / "Resources");
        m_Context->InstallFolder(m_Folder.string());
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(m_Folder, ignored);
    }

    void Build() {
        if (IniText) {
            std::ofstream(m_Folder / "Resources" / "DTM.ini") << *IniText;
        }
        m_Model->BlockTables(FlowmeterTables());
        Params().DataModel(m_Model);
        Params().CreateModel();
        Params().InitNew();
        m_Context->GUIManager().RegisterGUI("recorder", m_View, true);
    }

    platform::runtime::Parameters& Params() { return m_Context->Parameters(); }
    Element Get(const std::string& path) {
        auto element = std::dynamic_pointer_cast<datamodel::clsDataElement>(Params().GetElement(path));
        EXPECT_TRUE(element) << path;
        return element;
    }
    // Sets the transient value as an edit would and announces it; returns what was announced meanwhile and
    // the element itself last.
    std::vector<std::string> Change(const std::string& path, const Variant& value) {
        auto element = Get(path);
        element->TransientValue = value;
        m_View->Announced.clear();
        Params().NotifyDataChanged(element, "");
        return m_View->Announced;
    }
    // The announcements without the data-set state, which the model announces when a change moves it.
    static std::vector<std::string> WithoutDataStatus(std::vector<std::string> announced) {
        std::erase(announced, std::string("~/DataStatus"));
        return announced;
    }
    // The announcements whose path is one of paths, in the order they came.
    static std::vector<std::string> Only(const std::vector<std::string>& announced,
                                         const std::vector<std::string>& paths) {
        std::vector<std::string> kept;
        std::copy_if(announced.begin(), announced.end(), std::back_inserter(kept),
                     [&](const std::string& name) {
                         return std::find(paths.begin(), paths.end(), name) != paths.end();
                     });
        return kept;
    }
    // Position of an element in the container (its creation order).
    std::ptrdiff_t Position(const std::string& path) {
        const auto& all = Params().Elements();
        auto it = std::find_if(all.begin(), all.end(),
                               [&](const auto& e) { return e->IPrivateDataElement_Name() == path; });
        return it == all.end() ? -1 : it - all.begin();
    }

    std::optional<std::string> IniText;
    std::shared_ptr<platform::runtime::DTMContext> m_Context =
        std::make_shared<platform::runtime::DTMContext>();
    std::shared_ptr<datamodel::clsDataModel> m_Model = std::make_shared<datamodel::clsDataModel>();
    std::shared_ptr<RecordingView> m_View = std::make_shared<RecordingView>();
    std::filesystem::path m_Folder;
};

// Expected state of one element after the build; the defaults are what the add-parameter operation and the
// build's final pass leave.
struct RowCase {
    std::string path;
    int32_t type;
    int32_t length;
    platform::com::Variant initial;
    int16_t relIndex;
    int16_t dataPos;
    int32_t mode;
    int32_t flags;
    int16_t slot;
    int16_t index;
    int16_t unit = 0;
    int32_t level = 1;
    int32_t controlType = datamodel::ctSingleValue;
    uint8_t accessMask = 255;
    bool validity = true;
    std::optional<std::pair<double, double>> range{};
    bool noBlockType = false; // BlockIndex: block number only, never addressed
};

inline void CheckRow(const datamodel::clsDataElement& e, const RowCase& c, int32_t blockType,
                     int16_t blockNumber) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(e.ValueType, c.type);
    EXPECT_EQ(e.ValueTypeLength, c.length);
    EXPECT_EQ(e.InitialValue, c.initial)
        << e.InitialValue.TypeName() << " " << platform::com::CStr(e.InitialValue);
    EXPECT_EQ(e.RelIndex, c.relIndex);
    EXPECT_EQ(e.DataPosition, c.dataPos);
    EXPECT_EQ(e.ElementMode, c.mode);
    EXPECT_EQ(e.StatusFlags(), c.flags);
    EXPECT_EQ(e.BlockType, c.noBlockType ? datamodel::pbfNoneBlock : blockType);
    EXPECT_EQ(e.BlockNumber, blockNumber);
    EXPECT_EQ(e.Slot, c.slot);
    EXPECT_EQ(e.index, c.index);
    EXPECT_EQ(e.nInitUnit, c.unit);
    EXPECT_EQ(e.RequiredUserLevel, c.level);
    EXPECT_EQ(e.ControlType(), c.controlType);
    EXPECT_EQ(e.AccessMask, c.accessMask);
    EXPECT_EQ(e.Validity(), c.validity);
    platform::com::Variant min, max;
    const bool hasRange = e.GetRange(0, min, max);
    ASSERT_EQ(hasRange, c.range.has_value());
    if (c.range) {
        EXPECT_EQ(min, platform::com::Variant::Double(c.range->first));
        EXPECT_EQ(max, platform::com::Variant::Double(c.range->second));
    }
}

inline platform::com::Variant Blanks(size_t n) {
    return platform::com::Variant::String(std::string(n, ' '));
}

} // namespace blocks::tables::testing
