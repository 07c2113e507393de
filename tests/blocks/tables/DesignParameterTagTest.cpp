// The parameter tags of view designs checked against the real flowmeter model, for every block a host
// gives the page.
#include "tests/blocks/tables/BuiltModelFixture.h"

#include "datamodel/DesignParameterCheck.h"
#include "platform/com/ClassRegistry.h"
#include "platform/controls/ParameterControls.h"
#include "platform/ui/ViewDesign.h"

#include <fstream>
#include <sstream>

namespace blocks::tables::testing {
namespace {

using datamodel::ParameterTagCheck;
using datamodel::ParameterTagHost;

std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class DesignParameterTagTest : public BuiltModel {
protected:
    void SetUp() override {
        BuiltModel::SetUp();
        Build();
        platform::controls::RegisterParameterControls(m_Kinds, m_Classes);
    }
    std::vector<platform::ui::DesignIssue> Lint(const std::string& text,
                                                std::vector<ParameterTagHost> hosts) {
        return platform::ui::LintDesignText(text, m_Kinds, ParameterTagCheck(Params(), std::move(hosts)));
    }

    platform::ui::KindRegistry m_Kinds = platform::ui::KindRegistry::WithBuiltins();
    platform::com::ClassRegistry m_Classes;
};

const std::string LimitsDesign = DTM_SOURCE_DIR "/tests/platform/ui/designs/good/ctlFuncLimits.design.xml";

TEST_F(DesignParameterTagTest, LimitPageTagsNameElementsOfEveryFunctionBlock) {
    const auto issues = Lint(ReadFile(LimitsDesign),
                             {{1, "AI", "FUNC/1/AI/"}, {2, "TOT", "FUNC/2/TOT/"}, {3, "TOT", "FUNC/3/TOT/"}});
    EXPECT_TRUE(issues.empty()) << platform::ui::FormatIssues(issues);
}

TEST_F(DesignParameterTagTest, ATagThatNamesNoElementIsReportedPerHost) {
    const std::string design = R"(<view name="ctlProbe" width="3000" height="1000">
  <ctlParameter name="good" left="0" top="0" width="3000" height="300" parametertag="FUNC/%d/%ch/HI_LIM"/>
  <ctlParameter name="typo" left="0" top="400" width="3000" height="300" parametertag="FUNC/%d/%ch/HI_LIMIT"/>
  <ctlParameter name="aiOnly" left="0" top="800" width="3000" height="200" parametertag="%blkPV_FTIME"/>
</view>)";
    const auto issues = Lint(design, {{1, "AI", "FUNC/1/AI/"}, {2, "TOT", "FUNC/2/TOT/"}});
    const std::string text = platform::ui::FormatIssues(issues);
    ASSERT_EQ(issues.size(), 3u) << text;
    EXPECT_NE(text.find("\"FUNC/1/AI/HI_LIMIT\""), std::string::npos) << text;
    EXPECT_NE(text.find("\"FUNC/2/TOT/HI_LIMIT\""), std::string::npos) << text;
    EXPECT_NE(text.find("\"FUNC/2/TOT/PV_FTIME\""), std::string::npos) << text;
}

} // namespace
} // namespace blocks::tables::testing
