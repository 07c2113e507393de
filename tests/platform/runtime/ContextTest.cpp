#include "platform/runtime/DTMContext.h"

#include "platform/com/ComError.h"
#include "platform/runtime/XmlHelper.h"
#include "tests/platform/runtime/ScriptedMessageBoxService.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform::runtime {
namespace {

TEST(MsgBox, WithoutServiceAnswersTheDefaultButton) {
    struct Case {
        int32_t buttons;
        int32_t answer;
    };
    const std::vector<Case> cases = {
        {vbOKOnly, vbOK},
        {vbYesNo + vbQuestion + vbDefaultButton2, vbNo}, // 292
        {vbYesNo, vbYes},
        {vbYesNoCancel + vbDefaultButton3, vbCancel},
        {vbOKCancel + vbDefaultButton2, vbCancel},
        {vbOKCancel + vbDefaultButton3, vbOK}, // no third button: the first
        {vbAbortRetryIgnore + vbDefaultButton2, vbRetry},
        {vbRetryCancel, vbRetry},
        {vbCritical, vbOK},
        {9, vbOK}, // unknown button set
    };
    DTMContext context;
    for (const Case& c : cases) {
        EXPECT_EQ(context.MsgBox("question", c.buttons), c.answer) << c.buttons;
    }
    context.ShowMessage("nobody sees this"); // no service: nothing happens
}

TEST(MsgBox, AServiceAnswersAndSeesTheTexts) {
    auto service = std::make_shared<testing::ScriptedMessageBoxService>();
    service->QueueAnswer(vbYes);
    DTMContext context;
    context.MessageBoxService(service);
    EXPECT_EQ(context.MsgBox("Reset?", 292), vbYes);
    EXPECT_EQ(context.MsgBox("Again?", 292, "Title"), vbNo); // script used up: default
    context.ShowMessage("Error setting LanguageId 7");
    ASSERT_EQ(service->Boxes.size(), 2u);
    EXPECT_EQ(service->Boxes[0].prompt, "Reset?");
    EXPECT_EQ(service->Boxes[1].title, "Title");
    EXPECT_EQ(service->Messages, (std::vector<std::string>{"Error setting LanguageId 7"}));
}

TEST(XmlHelper, VariantTextForms) {
    struct Case {
        com::Variant value;
        std::string text;
    };
    const std::vector<Case> cases = {
        {com::Variant(), ""},
        {com::Variant::Null(), ""},
        {com::Variant(true), "true"},
        {com::Variant(false), "false"},
        {com::Variant(int16_t{-12}), "-12"},
        {com::Variant(int32_t{70000}), "70000"},
        {com::Variant(uint8_t{255}), "255"},
        {com::Variant(1.1f), "1.1"},
        {com::Variant(0.5), "0.5"},
        {com::Variant(1e20), "1e+20"}, // xs:double accepts the signed exponent
        {com::Variant("a<b"), "a<b"},
        {com::Variant::ByteArray({0x01, 0xAB}), "01AB"},
        {com::Variant::Date(
             com::MakeDate({.year = 2024, .month = 3, .day = 5, .hour = 7, .minute = 8, .second = 9})),
         "2024-03-05T07:08:09"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(XmlHelper::VariantToXmlText(c.value), c.text) << c.value.TypeName();
    }
    EXPECT_THROW(XmlHelper::VariantToXmlText(com::Variant::Array({com::Variant(1)})), com::ComError);
}

TEST(XmlHelper, AttributesAndElements) {
    XmlHelper helper;
    xml::XmlDocument document;
    ASSERT_TRUE(helper.LoadXml(document, "<fdt:DtmVariable name=\"TAG_DESC\"/>"));
    xml::XmlNode node = document.DocumentElement();

    EXPECT_EQ(helper.GetAttribute("name", node), com::Variant("TAG_DESC"));
    EXPECT_TRUE(helper.GetAttribute("descriptor", node).IsEmpty());
    helper.SetAttribute("descriptor", com::Variant(""), node);
    EXPECT_EQ(helper.GetAttribute("descriptor", node), com::Variant("")); // present, empty
    helper.SetAttribute2("fdt:name", com::Variant("Tag"), node);
    xml::XmlNode value = helper.AppendElement("fdt:Value", node);
    helper.SetAttribute("readAccess", com::Variant(false), value);
    EXPECT_EQ(node.Xml(), "<fdt:DtmVariable name=\"TAG_DESC\" descriptor=\"\" fdt:name=\"Tag\"><fdt:Value "
                          "readAccess=\"false\"/>"
                          "</fdt:DtmVariable>");

    EXPECT_THROW(helper.SetAttribute("bad name", com::Variant(1), node), com::ComError);
    EXPECT_THROW(helper.AppendElement("1bad", node), com::ComError);
    EXPECT_THROW(helper.SetAttribute("x", com::Variant(1), xml::XmlNode()), com::ComError);
    EXPECT_FALSE(helper.LoadXml(document, "<unclosed>"));
}

TEST(Context, SubObjectsAndDefaults) {
    DTMContext context;
    EXPECT_EQ(context.User().UserLevel, 1);
    EXPECT_EQ(context.OnlineParameter().TransferState(), tsIdle);
    EXPECT_FALSE(context.OnlineParameter().StartParameterTransfer("id", "PHYS/FACTORY_RESET", nullptr));
    EXPECT_EQ(context.GUIManager().LanguageId(), 1033);
    EXPECT_EQ(context.Parameters().DataSetState(), dssSaved);
    context.InstallFolder("/opt/dtm");
    EXPECT_EQ(context.InstallFolder(), "/opt/dtm");

    CommManager& comm = context.CommManager();
    comm.OptionA(1);
    comm.OptionB(2);
    EXPECT_EQ(comm.OptionA() * 10 + comm.OptionB(), 12);
    comm.RetryTransaction();
    EXPECT_TRUE(comm.TakeRetryRequest());
    EXPECT_FALSE(comm.TakeRetryRequest());
}

} // namespace
} // namespace platform::runtime
