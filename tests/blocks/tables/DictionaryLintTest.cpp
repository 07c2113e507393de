// Checks the shipped language dictionaries against the model that the real tables build: every text key the
// language loader asks for, every unit code, every key reference and every system key exists in English and
// German, and a language switch really changes the texts.
#include "blocks/tables/FlowmeterBlockTables.h"
#include "blocks/units/clsPROFIBUSProfil3Units.h"
#include "datamodel/BitListHelpers.h"
#include "datamodel/DataElementTypes.h"
#include "datamodel/LanguageHelpers.h"
#include "datamodel/LanguageTexts.h"
#include "datamodel/clsDataElement.h"
#include "datamodel/clsDataModel.h"
#include "platform/com/Variant.h"
#include "platform/runtime/DTMContext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

using datamodel::clsDataElement;
using platform::runtime::DTMContext;

// The keys of the "keys" section that the system's own code asks for (message boxes, status strip, parameter
// controls, method views, navigation tree and block view captions).
const std::vector<std::string> SystemKeys = {
    "k_saved",
    "k_online",
    "k_changed",
    "k_mixed",
    "k_ok",
    "k_empty",
    "k_commErr",
    "k_diagErr",
    "ctlStatus_stbar_panel_3",
    "ctlStatus_stbar_panel_4",
    "key_connected",
    "key_notConnected",
    "key_diagnose_ok",
    "key_diagnose_failure",
    "key_volumeflow",
    "key_massflow",
    "key_TabFbAi1",
    "key_TabFbTot2",
    "key_TabFbTot3",
    "paramhelp_menuitem",
    "paramhelp_shortcut",
    "command_already_active",
    "cmderr_not_connected",
    "exec_this_cmd_now",
    "paramicon_CommErr",
    "paramicon_AnyErr",
    "paramicon_RangeErr",
    "paramicon_InputErr",
    "paramicon_Needed",
    "paramicon_Changed",
    "paramicon_Dynamic",
    "paramicon_Optional",
    "paramicon_Locked",
    "paramicon_Initial",
    "paramicon_Saved",
    "paramicon_OnlineValue",
    "acknowledge_execute_action",
    "error_at_write_status",
    "error_at_connect",
    "cannot_read_device_data",
    "cannot_write_device_data",
    "cannot_start_param_upload",
    "error_help_file_not_found",
    "devtype_not_supported",
    "devicetype_not_supported",
    "devicetype_expected",
    "unable_to_start_method",
    "err_cant_terminate_method_in_process",
    "error_user_level_too_low",
    "error_user_level_too_low_or_connected",
    "MsgStrResetAddrInDTM",
    "MsgTitleResetAddrInDTM",
    "txt_warning_max_two_controls",
    "help_button_text",
    "button_Ok",
    "button_Cancel",
    "button_TR_clear",
    "lbl_progbar",
    "method_analysis",
    "method_analysis_tooltip",
    "method_save_load_data_sets",
    "method_icon_tooltip_state_0",
    "method_icon_tooltip_state_not_0",
    "txt_analysis_state_0",
    "txt_analysis_state_1",
    "txt_analysis_state_2",
    "txt_analysis_state_3",
    "txt_analysis_state_4",
    "txt_analysis_state_5",
    "txt_data_set_0",
    "txt_data_set_1",
    "txt_data_set_2",
    "txt_data_set_3",
    "txt_data_set_4",
    "txt_data_set_5",
    "txt_data_set_6",
    "txt_data_set_7",
    "txt_data_set_load",
    "txt_data_set_save",
    "chkDisplayAll",
    "chkDisplayAbort",
    "chkDisplayComErr",
    "chkDisplayConnectResponse",
    "chkDisplayDisconnectResponse",
    "chkDisplayReadResponse",
    "chkDisplayWriteResponse",
    "ctlNavigation_DevInfo_Title",
    "ctlNavigation_DevInfo_TagLabel",
    "ctlNavigation_DevInfo_SerialNoLabel",
    "ctlNavigation_DevPar_Title",
    "ctlNavigation_DTMInfo_DataStateLabel",
    "ctlNavigation_DTMInfo_CyclicRefreshLabel",
    "ctlNavigation_DTMInfo_CycleIntervalLabel",
    "ctlNavigation_DTMInfo_ConnectStateLabel",
    "ctlNavigation_DTMInfo_DisconnectStateLabel",
    "companyURL",
    "ctlProfilViewDyn_TabStrip_Profil",
    "ctlProfilViewDyn_TabStrip_Manu",
    "func_offline",
    "func_ident",
    "func_input",
    "func_input_ctrl_par",
    "func_input_limits",
    "func_inoutputs",
    "func_AI",
    "func_TOT2",
    "func_TOT3",
    "func_funcAI_valproc",
    "func_funcTOT_valproc",
    "func_func_limits",
    "func_func_batch",
    "func_online",
    "func_reset",
    "func_simulation",
    "func_measure",
    "func_measured_values",
    "func_sensor_outputs",
    "func_funcblock_outputs",
    "func_func_overview",
    "func_trend",
    "func_alarm",
    "func_func_alarmsum",
    "func_func_alarmlimits",
    "func_diagnosis",
    "func_diag_overview",
    "func_diag_blockinfo",
    "func_add_functions",
    "func_address",
};

// Value-list elements whose initial value deliberately names no entry: a device command that is idle (0),
// a nominal size not yet chosen (0.0), and the totalizer quality seed 79, which lies outside the six bits
// of the masked quality member and is replaced by the first read.
const std::set<std::string> InitialWithoutText = {"PHYS/FACTORY_RESET", "TRANS/1/FlowVarAr/NOMINAL_SIZE",
                                                  "FUNC/2/TOT/TOTAL/StatusQuality",
                                                  "FUNC/3/TOT/TOTAL/StatusQuality"};

class DictionaryLint : public ::testing::TestWithParam<int32_t> {
protected:
    void SetUp() override {
        m_Context->InstallFolder(DTM_TEST_INSTALL_DIR);
        m_Model->BlockTables(blocks::tables::FlowmeterTables());
        m_Context->Parameters().DataModel(m_Model);
        m_Context->Parameters().CreateModel();
        ASSERT_TRUE(m_Context->Dictionary().Document().has_value())
            << "no dictionary below " << DTM_TEST_INSTALL_DIR;
        // The unit texts as the table carries them before any language text replaces them.
        const auto& units = m_Model->PROFIBUSProfil3Units();
        for (int32_t code = 900; code <= 2000; ++code) {
            if (units.IsUnitAvailable(code)) {
                m_BuiltInUnits[code] = units.PROFIBUSProfil3UnitString(code);
            }
        }
        m_Context->Parameters().InitNew();
    }

    void SwitchTo(int32_t languageId) {
        m_Model->IPrivateDataModel_SetLanguage(*m_Context, languageId);
        ASSERT_EQ(m_Model->LanguageId(), languageId % 1024); // the model keeps the primary language
        ASSERT_EQ(m_Context->Dictionary().LanguageId(), languageId);
    }

    std::vector<std::shared_ptr<clsDataElement>> Elements() {
        std::vector<std::shared_ptr<clsDataElement>> all;
        for (const auto& item : m_Context->Parameters().Elements()) {
            all.push_back(std::dynamic_pointer_cast<clsDataElement>(item));
        }
        return all;
    }
    std::shared_ptr<clsDataElement> Get(const std::string& path) {
        return std::dynamic_pointer_cast<clsDataElement>(m_Context->Parameters().GetElement(path));
    }
    platform::runtime::Dictionary& Dict() { return m_Context->Dictionary(); }

    std::shared_ptr<DTMContext> m_Context = std::make_shared<DTMContext>();
    std::shared_ptr<datamodel::clsDataModel> m_Model = std::make_shared<datamodel::clsDataModel>();
    std::map<int32_t, std::string> m_BuiltInUnits;
};

// A value list is "n:text|n:text" with whole-number keys once "none" has been replaced.
bool WellFormedValueList(const std::string& list) {
    static const std::regex Entry(R"(-?\d+:[^|]*)");
    std::size_t start = 0;
    while (true) {
        const std::size_t bar = list.find('|', start);
        const std::string entry =
            list.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
        if (!std::regex_match(entry, Entry)) {
            return false;
        }
        if (bar == std::string::npos) {
            return true;
        }
        start = bar + 1;
    }
}

TEST_P(DictionaryLint, EveryElementHasItsTexts) {
    SwitchTo(GetParam());
    const auto manu = Dict().GetNode("parameters_manu_spec");
    const auto standard = Dict().GetNode("parameters");
    ASSERT_FALSE(manu.IsNull());
    ASSERT_FALSE(standard.IsNull());
    std::vector<std::string> missing;
    for (const auto& element : Elements()) {
        const std::string key = datamodel::TextKey(*element);
        auto entry = Dict().GetChildNode(manu, key);
        if (entry.IsNull()) {
            entry = Dict().GetChildNode(standard, key);
        }
        if (entry.IsNull()) {
            missing.push_back(key + " (no entry)");
            continue;
        }
        for (const char* attribute : {"label", "description", "help"}) {
            const auto text = entry.GetAttribute(attribute);
            if (!text || text->empty()) {
                missing.push_back(key + " (" + attribute + ")");
            }
        }
        // The loaded element carries the texts, references resolved.
        EXPECT_FALSE(element->Label.empty()) << element->Name;
        EXPECT_EQ(element->Label.find("$("), std::string::npos) << element->Name;
        EXPECT_EQ(element->Description.find("$("), std::string::npos) << element->Name;
    }
    EXPECT_TRUE(missing.empty()) << ::testing::PrintToString(missing);
}

TEST_P(DictionaryLint, ListElementsGetWellFormedListsThatNameTheirInitialValue) {
    SwitchTo(GetParam());
    for (const auto& element : Elements()) {
        const int32_t control = element->ControlType();
        if (control != datamodel::ctValueList && control != datamodel::ctBitList) {
            continue;
        }
        SCOPED_TRACE(element->Name);
        ASSERT_FALSE(element->ValueList.empty());
        EXPECT_TRUE(WellFormedValueList(element->ValueList)) << element->ValueList;
        EXPECT_EQ(element->ValueList.find("$("), std::string::npos) << element->ValueList;
        if (!platform::com::CStr(element->ValueLists).empty()) {
            for (int32_t index : {0, 1}) {
                const std::string list = element->GetValueLists(index);
                EXPECT_TRUE(!list.empty() && WellFormedValueList(list)) << index << ": " << list;
            }
        }
        if (control == datamodel::ctValueList && !element->InitialValue.IsEmpty() &&
            !InitialWithoutText.contains(element->Name)) {
            EXPECT_FALSE(element->GetStrValueFromIdxList(platform::com::CLng(element->InitialValue)).empty())
                << "initial value " << platform::com::CStr(element->InitialValue) << " has no text";
        }
    }
}

// The diagnosis list keeps only the bits that the mask enables; each of them needs its text in the full list.
TEST_P(DictionaryLint, EveryMaskedDiagnosisBitHasAText) {
    SwitchTo(GetParam());
    const std::vector<std::pair<std::string, std::string>> pairs = {
        {"PHYS/DIAGNOSIS", "PHYS/DIAGNOSIS_MASK"},
        {"PHYS/DIAGNOSIS_EXTENSION", "PHYS/DIAGNOSIS_MASK_EXTENSION"}};
    for (const auto& [listPath, maskPath] : pairs) {
        SCOPED_TRACE(listPath);
        // The mask's own list is the complete one: it is never filtered.
        auto mask = Get(maskPath);
        const std::string bits = datamodel::BitsToEnumTextList(mask->InitialValue, *mask);
        const std::string pattern = datamodel::VariantToText(mask->InitialValue);
        const auto maskBits = std::count(pattern.begin(), pattern.end(), '1');
        ASSERT_GT(maskBits, 0);
        EXPECT_EQ(std::count(bits.begin(), bits.end(), '|') + 1, maskBits) << bits;
    }
    // After the load the diagnosis list is reduced to exactly those entries.
    auto diagnosis = Get("PHYS/DIAGNOSIS");
    auto mask = Get("PHYS/DIAGNOSIS_MASK");
    EXPECT_EQ(diagnosis->ValueList, datamodel::BitsToEnumTextList(mask->TransientValue, *mask));
}

TEST_P(DictionaryLint, EveryUnitCodeOfTheTableHasItsText) {
    SwitchTo(GetParam());
    const auto units = Dict().GetNode("units");
    ASSERT_FALSE(units.IsNull());
    ASSERT_GT(m_BuiltInUnits.size(), 560u);
    for (const auto& [code, builtIn] : m_BuiltInUnits) {
        SCOPED_TRACE(code);
        const auto text = Dict().TryGetValue(units, "unit_" + std::to_string(code), "text");
        ASSERT_TRUE(text.has_value());
        if (code == 1995) {
            // The AI block's OUT_UNIT_TEXT names the user-defined unit.
            EXPECT_EQ(*text, "");
            continue;
        }
        EXPECT_FALSE(text->empty());
        if (GetParam() == 1033) {
            // Symbols are kept byte for byte, trailing blanks included, so a text written reads back as its
            // code.
            EXPECT_EQ(*text, builtIn);
        }
        EXPECT_EQ(m_Model->PROFIBUSProfil3Units().PROFIBUSProfil3UnitString(code), *text);
    }
    // No entry for a code the table does not know.
    for (const auto& entry : units.ChildNodes()) {
        const auto key = entry.GetAttribute("key");
        ASSERT_TRUE(key && key->starts_with("unit_")) << entry.Xml();
        EXPECT_TRUE(m_BuiltInUnits.contains(std::stoi(key->substr(5)))) << *key;
    }
}

TEST_P(DictionaryLint, EveryKeyReferenceAndSystemKeyExists) {
    SwitchTo(GetParam());
    const auto keys = Dict().GetNode("keys");
    ASSERT_FALSE(keys.IsNull());
    static const std::regex Reference(R"(\$\(([^)]*)\))");
    std::vector<std::string> unresolved;
    for (const char* section : {"parameters", "parameters_manu_spec", "keys"}) {
        for (const auto& entry : Dict().GetNode(section).ChildNodes()) {
            for (const auto& attribute : entry.Attributes()) {
                const std::string text = attribute.Text();
                for (std::sregex_iterator it(text.begin(), text.end(), Reference), end; it != end; ++it) {
                    const std::string key = (*it)[1];
                    if (!Dict().TryGetValue(keys, key, "text")) {
                        unresolved.push_back(*entry.GetAttribute("key") + " -> " + key);
                    }
                }
            }
        }
    }
    EXPECT_TRUE(unresolved.empty()) << ::testing::PrintToString(unresolved);
    std::vector<std::string> missing;
    for (const auto& key : SystemKeys) {
        if (!Dict().TryGetValue(keys, key, "text")) {
            missing.push_back(key);
        }
    }
    EXPECT_TRUE(missing.empty()) << ::testing::PrintToString(missing);
    // Every DPV1 error code of the default command error list has its text.
    const auto tag = Get("~/Tag");
    for (int32_t code : {0xA0, 0xA1, 0xA2, 0xA8, 0xA9, 0xB0, 0xB1, 0xB2, 0xB3, 0xB4, 0xB5, 0xB6, 0xB7, 0xB8,
                         0xB9, 0xC0, 0xC1, 0xC2, 0xC3}) {
        EXPECT_FALSE(tag->GetStrCommandErrorFromIndex(code).empty()) << code;
    }
    EXPECT_EQ(Get("PHYS/WRITE_LOCKING")->CmdErrList, tag->CmdErrList);
}

// Every tab of the block view's two tab lists has a caption.
TEST_P(DictionaryLint, EveryBlockViewTabHasACaption) {
    SwitchTo(GetParam());
    for (const char* list : {"ctlProfilViewDyn_TabStrip_Profil", "ctlProfilViewDyn_TabStrip_Manu"}) {
        const std::string tabs = datamodel::GetLangText(*m_Context, list);
        std::size_t start = 0;
        while (start <= tabs.size()) {
            const std::size_t comma = std::min(tabs.find(',', start), tabs.size());
            const std::string tab = tabs.substr(start, comma - start);
            EXPECT_TRUE(Dict().TryGetValue("keys", "ctlProfilViewDyn_" + tab, "text")) << tab;
            start = comma + 1;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, DictionaryLint, ::testing::Values(1033, 1031),
                         [](const auto& info) { return std::to_string(info.param); });

class LanguageSwitch : public DictionaryLint {};

TEST_F(LanguageSwitch, EnglishToGermanChangesLabelsUnitsAndCaptionsAndBack) {
    SwitchTo(1033);
    std::map<std::string, std::string> english;
    for (const auto& element : Elements()) {
        english[element->Name] = element->Label;
    }
    const auto& units = m_Model->PROFIBUSProfil3Units();
    EXPECT_EQ(Get("PHYS/WRITE_LOCKING")->Label, "Write locking");
    EXPECT_EQ(units.PROFIBUSProfil3UnitString(1998), "Unknown");
    EXPECT_EQ(datamodel::GetBlockTabCaption(1, *m_Context), "Analog Input 1 (Volume flow)");
    EXPECT_EQ(datamodel::GetEnumText(*Get("FUNC/1/AI/CHANNEL")), "Volume flow");

    SwitchTo(1031);
    std::size_t changed = 0;
    for (const auto& element : Elements()) {
        changed += element->Label != english[element->Name] ? 1 : 0;
    }
    // A few labels are the same word in both languages ("Status", "Slot", "Simulation").
    EXPECT_GT(changed * 10, english.size() * 8) << changed << " of " << english.size();
    EXPECT_EQ(Get("PHYS/WRITE_LOCKING")->Label, "Schreibschutz");
    EXPECT_EQ(units.PROFIBUSProfil3UnitString(1998), "unbekannt");
    EXPECT_EQ(units.PROFIBUSProfil3UnitString(1349), "m³/h");
    EXPECT_EQ(datamodel::GetBlockTabCaption(1, *m_Context), "Analog Input 1 (Volumendurchfluss)");
    EXPECT_EQ(datamodel::GetEnumText(*Get("FUNC/1/AI/CHANNEL")), "Volumendurchfluss");
    EXPECT_EQ(datamodel::GetEnumText(*Get("PHYS/WRITE_LOCKING")), "Freigegeben");
    // The language pass picks the totalizer unit lists by block: mass units for block 2, volume units for 3.
    EXPECT_NE(Get("FUNC/2/TOT/UNIT_TOT")->ValueList.find("1088:kg"), std::string::npos);
    EXPECT_NE(Get("FUNC/3/TOT/UNIT_TOT")->ValueList.find("1034:m³"), std::string::npos);

    SwitchTo(1033);
    for (const auto& element : Elements()) {
        EXPECT_EQ(element->Label, english[element->Name]) << element->Name;
    }
    EXPECT_EQ(units.PROFIBUSProfil3UnitString(1998), "Unknown");
}

} // namespace
