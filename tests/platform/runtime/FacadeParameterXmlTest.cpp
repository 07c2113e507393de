#include "platform/runtime/ParameterXml.h"

#include "platform/runtime/DTMContext.h"
#include "platform/xml/XmlDocument.h"
#include "tests/platform/runtime/FacadeFakes.h"
#include "tests/platform/runtime/RuntimeFakes.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace platform::runtime {
namespace {

using com::Variant;
using testing::DocElement;

constexpr const char* Head =
    "<FDT xmlns=\"x-schema:DTMParameterSchema.xml\" xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\">"
    "<DtmParameter parameterPath=\"\"><ParameterSet>";
constexpr const char* Tail = "</ParameterSet></DtmParameter></FDT>";

std::string Variable(const std::string& name, const std::string& value) {
    return "<fdt:DtmVariable name=\"" + name +
           "\" descriptor=\"changed\" statusFlag=\"invalid\"><fdt:Value>"
           "<fdt:Display string=\"" +
           value + "\"/></fdt:Value></fdt:DtmVariable>";
}

std::string Document(const std::string& variables) {
    return std::string(Head) + variables + Tail;
}

// A container with a few elements of the kinds the model has: numbers with units, a text, an internal
// element, a record node with a member, and an element that holds no value yet.
class ParameterXmlFixture : public ::testing::Test {
protected:
    ParameterXmlFixture() {
        context->Parameters().DataModel(model);
        flow = Add("TRANS/1/FlowVarAr/FLOW", Variant(int32_t{12}));
        flow->Unit = "m3/h";
        flow->Descriptor = "flow";
        tag = Add("PHYS/TAG_DESC", Variant("FT-101"), false);
        address = Add("~/Address", Variant(int32_t{126}));
        record = Add("PHYS/BLK_OBJ/", Variant());
        member = Add("PHYS/BLK_OBJ/Profile", Variant(int32_t{64}));
        unset = Add("PHYS/UNSET", Variant());
    }

    std::shared_ptr<DocElement> Add(const std::string& name, Variant value, bool numeric = true) {
        auto element = std::make_shared<DocElement>(name, std::move(value), numeric);
        context->Parameters().Add(element);
        elements.push_back(element);
        return element;
    }

    // Every element's whole state, to show that a refused document changed nothing.
    std::vector<std::string> State() const {
        std::vector<std::string> state;
        for (const auto& e : elements) {
            state.push_back(e->Name + "=" + com::CStr(e->Transient.IsEmpty() ? Variant("") : e->Transient) +
                            " " + e->Unit + " " + e->Descriptor + " " + std::to_string(e->Flags) + " " +
                            com::CStr(e->Persistent.IsEmpty() ? Variant("") : e->Persistent));
        }
        return state;
    }

    bool Apply(const std::string& document, const std::string& path = "",
               int32_t options = pxoInternalElements) {
        return context->ParameterXml().Apply(document, *context, path, options);
    }

    testing::Log log;
    std::shared_ptr<testing::FakeModel> model = std::make_shared<testing::FakeModel>(log);
    std::shared_ptr<DTMContext> context = std::make_shared<DTMContext>();
    std::vector<std::shared_ptr<DocElement>> elements;
    std::shared_ptr<DocElement> flow, tag, address, record, member, unset;
};

std::vector<std::string> Names(const std::string& document) {
    xml::XmlDocument parsed;
    EXPECT_TRUE(parsed.LoadXml(document));
    std::vector<std::string> names;
    for (const auto& node : parsed.SelectNodes("/FDT/DtmParameter/ParameterSet/fdt:DtmVariable")) {
        names.push_back(node.GetAttribute("name").value_or("?"));
    }
    return names;
}

TEST_F(ParameterXmlFixture, BuildCarriesTheElementsBelowThePathWithoutRecordNodes) {
    EXPECT_EQ(Names(context->ParameterXml().Build(*context, "", pxoInternalElements)),
              (std::vector<std::string>{"TRANS/1/FlowVarAr/FLOW", "PHYS/TAG_DESC", "~/Address",
                                        "PHYS/BLK_OBJ/Profile", "PHYS/UNSET"}));
    EXPECT_EQ(Names(context->ParameterXml().Build(*context, "", 0)),
              (std::vector<std::string>{"TRANS/1/FlowVarAr/FLOW", "PHYS/TAG_DESC", "PHYS/BLK_OBJ/Profile",
                                        "PHYS/UNSET"}));
    EXPECT_EQ(Names(context->ParameterXml().Build(*context, "PHYS/BLK_OBJ/", 64)),
              (std::vector<std::string>{"PHYS/BLK_OBJ/Profile"}));

    xml::XmlDocument parsed;
    ASSERT_TRUE(parsed.LoadXml(context->ParameterXml().Build(*context, "TRANS/", 64)));
    EXPECT_EQ(parsed.SelectSingleNode("/FDT/DtmParameter").GetAttribute("parameterPath"), "TRANS/");
    EXPECT_EQ(parsed.SelectSingleNode("//fdt:DtmVariable/fdt:Value/fdt:Display").GetAttribute("string"),
              "12 [m3/h]");
}

TEST_F(ParameterXmlFixture, ItsOwnDocumentAppliesAndAnnouncesNothing) {
    const auto before = State();
    EXPECT_TRUE(Apply(context->ParameterXml().Build(*context, "", 64)));
    EXPECT_EQ(State(), before);
    EXPECT_TRUE(log.empty());
}

TEST_F(ParameterXmlFixture, AChangedDocumentChangesAndAnnouncesOnlyTheChangedElementsOnce) {
    EXPECT_TRUE(
        Apply(Document(Variable("TRANS/1/FlowVarAr/FLOW", "20 [l/s]") + Variable("PHYS/TAG_DESC", "FT-101") +
                       Variable("~/Address", "7") + Variable("~/Address", "9"))));
    EXPECT_EQ(flow->Transient, Variant(int32_t{20}));
    EXPECT_EQ(flow->Unit, "l/s");
    EXPECT_EQ(flow->Descriptor, "changed");
    EXPECT_EQ(address->Transient, Variant(int32_t{9}));
    EXPECT_EQ(log, (testing::Log{"model:TRANS/1/FlowVarAr/FLOW@1", "model:~/Address@1"}));
    EXPECT_EQ(context->Parameters().DataSetModified(), 1);
}

struct RefusedCase {
    const char* name;
    std::string document;
    std::string path = "";
    int32_t options = pxoInternalElements;
};

class RefusedDocument : public ParameterXmlFixture, public ::testing::WithParamInterface<RefusedCase> {};

// A good variable first, so a reader that applies as it goes would show its change.
const std::string Good = Variable("TRANS/1/FlowVarAr/FLOW", "99 [l/s]");

INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedDocument,
    ::testing::Values(
        RefusedCase{"NoXml", "<FDT><DtmParameter>"},
        RefusedCase{"OtherRoot", "<Parameters><DtmParameter><ParameterSet/></DtmParameter></Parameters>"},
        RefusedCase{"NoParameterSet", "<FDT><DtmParameter/></FDT>"},
        RefusedCase{"WithDtd", "<!DOCTYPE FDT [<!ENTITY x \"7\">]>" + Document(Good)},
        RefusedCase{"UnknownElement", Document(Good + Variable("PHYS/NOT_THERE", "1"))},
        RefusedCase{"NoName", Document(Good + Variable("", "1"))},
        RefusedCase{"RecordNode", Document(Good + Variable("PHYS/BLK_OBJ/", "1"))},
        RefusedCase{"OutsideThePath", Document(Good + Variable("PHYS/TAG_DESC", "x")), "TRANS/"},
        RefusedCase{"InternalWithoutOption", Document(Good + Variable("~/Address", "3")), "", 0},
        RefusedCase{"ValueTheElementRefuses", Document(Good + Variable("~/Address", "seven [km]"))},
        RefusedCase{"NoDisplay", Document(Good + "<fdt:DtmVariable name=\"~/Address\"/>")},
        RefusedCase{"ForeignElementInTheSet", Document(Good + "<Other/>")}),
    [](const auto& info) { return info.param.name; });

TEST_P(RefusedDocument, AnswersFalseAndChangesNothing) {
    const auto before = State();
    EXPECT_FALSE(Apply(GetParam().document, GetParam().path, GetParam().options));
    EXPECT_EQ(State(), before);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(context->Parameters().DataSetModified(), 0);
}

TEST_F(ParameterXmlFixture, AVariableWithoutAValueLeavesItsElementAlone) {
    EXPECT_TRUE(Apply(Document(Variable("PHYS/UNSET", "") + Variable("~/Address", "") +
                               Variable("PHYS/BLK_OBJ/Profile", "5"))));
    EXPECT_TRUE(unset->Transient.IsEmpty());
    EXPECT_EQ(address->Transient, Variant(int32_t{126}));
    EXPECT_EQ(member->Transient, Variant(int32_t{5}));
    EXPECT_EQ(log, (testing::Log{"model:PHYS/BLK_OBJ/Profile@1"}));
}

TEST_F(ParameterXmlFixture, TheSameValueInAnotherFormAnnouncesNothingButAnotherUnitDoes) {
    flow->Transient = Variant(12.0);
    EXPECT_TRUE(Apply(Document(Variable("TRANS/1/FlowVarAr/FLOW", "12 [m3/h]"))));
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(Apply(Document(Variable("TRANS/1/FlowVarAr/FLOW", "12 [l/s]"))));
    EXPECT_EQ(log, (testing::Log{"model:TRANS/1/FlowVarAr/FLOW@1"}));
}

TEST_F(ParameterXmlFixture, AFailingChangeHandlerIsReportedAndTheOthersAreStillAnnounced) {
    model->FailOn = "TRANS/1/FlowVarAr/FLOW";
    std::vector<std::string> reported;
    context->OnError([&](const std::string& proc, const std::exception&) { reported.push_back(proc); });
    EXPECT_TRUE(Apply(Document(Variable("TRANS/1/FlowVarAr/FLOW", "1") + Variable("~/Address", "2"))));
    EXPECT_EQ(log, (testing::Log{"model:TRANS/1/FlowVarAr/FLOW@1", "model:~/Address@1"}));
    EXPECT_EQ(reported, (std::vector<std::string>{"ParameterXml.Apply"}));
}

} // namespace
} // namespace platform::runtime
