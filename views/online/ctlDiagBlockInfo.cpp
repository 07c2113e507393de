#include "views/online/ctlDiagBlockInfo.h"

#include "blocks/tables/DataModel_P3_FB_AI.h"
#include "datamodel/LanguageTexts.h"

namespace views {

ctlDiagBlockInfo::ctlDiagBlockInfo()
    : clsReadOnlyOnlinePage(
          ClassNameText,
          PageOptions{.HasCycle = true, .MarksParameterControls = true, .AIRowLabel = "lblAI1"}) {}

std::vector<std::string> ctlDiagBlockInfo::RequestPaths(platform::runtime::DTMContext& context) const {
    std::vector<std::string> paths = {"PHYS/TAG_DESC",
                                      "PHYS/ST_REV",
                                      "PHYS/MODE_BLK/",
                                      "TRANS/1/FlowVarAr/TAG_DESC",
                                      "TRANS/1/FlowVarAr/ST_REV",
                                      "TRANS/1/FlowVarAr/MODE_BLK/"};
    for (int16_t block = 1; block <= 3; ++block) {
        const std::string prefix = datamodel::GetBlockPathByIndex(block, context);
        if (prefix.empty()) {
            continue;
        }
        paths.push_back(prefix + "TAG_DESC");
        paths.push_back(prefix + "ST_REV");
        paths.push_back(prefix + "MODE_BLK/");
    }
    paths.push_back(blocks::tables::GetAIBlockPathPrefix(1) + "SIMULATE/");
    paths.emplace_back("PHYS/DIAGNOSIS");
    return paths;
}

} // namespace views
