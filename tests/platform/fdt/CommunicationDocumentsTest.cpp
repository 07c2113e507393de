// Tests of the FDT communication documents: round trips, the shapes a reader of the documents relies on,
// and the refusal of malformed input.
#include "platform/fdt/CommunicationDocuments.h"

#include "platform/xml/XmlDocument.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform::fdt {
namespace {

const std::string Ref = "2F1C5D8E-0A4B-4C6D-8E9F-102132435465";

TEST(CommunicationDocuments, RequestsRoundTrip) {
    const std::vector<Request> cases = {
        ConnectRequest{0, 126},
        ConnectRequest{3, 7},
        ReadRequest{Ref, 1, 16, 240},
        ReadRequest{Ref, 0, 255, 12},
        WriteRequest{Ref, 1, 16, {0x0A, 0x0B}},
        WriteRequest{Ref, 255, 0, std::vector<uint8_t>(240, 0xFF)},
        WriteRequest{Ref, 2, 3, {}},
        DisconnectRequest{Ref},
    };
    for (const Request& request : cases) {
        const std::string xml = BuildDocument(request);
        std::string reason;
        const std::optional<Request> parsed = ParseRequest(xml, &reason);
        ASSERT_TRUE(parsed) << xml << reason;
        EXPECT_EQ(BuildDocument(*parsed), xml);
        EXPECT_EQ(parsed->index(), request.index());
    }
}

TEST(CommunicationDocuments, ResponsesRoundTrip) {
    const std::vector<Response> cases = {
        ConnectResponse{Ref, 0, 126, 240, {}},
        ConnectResponse{Ref, 0, 5, 64, {0x80, 0xC3, 0x00}},
        ReadResponse{Ref, 1, 16, {0x0A, 0x0B}, {}},
        ReadResponse{Ref, 1, 16, {}, {0x80, 0xB0, 0x00}},
        WriteResponse{Ref, 1, 17, {}},
        WriteResponse{Ref, 1, 17, {0x80, 0xB6, 0x00}},
        DisconnectResponse{Ref, 0, 126, {}},
        Abort{Ref},
        CommunicationError{Ref, ceTimeout, "", {}, "no answer from bus address 5"},
    };
    for (const Response& response : cases) {
        const std::string xml = BuildDocument(response);
        std::string reason;
        const std::optional<Response> parsed = ParseResponse(xml, &reason);
        ASSERT_TRUE(parsed) << xml << reason;
        EXPECT_EQ(BuildDocument(*parsed), xml);
        EXPECT_EQ(parsed->index(), response.index());
    }
}

// The transaction monitor selects these paths and attributes from the response documents as text.
TEST(CommunicationDocuments, ResponseShapesAsTheMonitorReadsThem) {
    struct Case {
        Response response;
        const char* path;
        const char* attribute;
        const char* expected;
    };
    const Case cases[] = {
        {ConnectResponse{Ref, 0, 5, 240, {}}, "FDT/ConnectResponse", "busAddress", "5"},
        {ConnectResponse{Ref, 2, 5, 240, {}}, "FDT/ConnectResponse", "api", "2"},
        {DisconnectResponse{Ref, 0, 9, {0x80, 0xA0, 0x00}}, "FDT/DisconnectResponse", "errorCode", "80A000"},
        {ReadResponse{Ref, 1, 16, {0x0A, 0x0B}, {}}, "FDT/ReadResponse", "slot", "1"},
        {ReadResponse{Ref, 1, 16, {0x0A, 0x0B}, {}}, "FDT/ReadResponse", "index", "16"},
        {ReadResponse{Ref, 1, 16, {0x0A, 0x0B}, {}}, "FDT/ReadResponse/fdt:CommunicationData", "byteArray",
         "0A0B"},
        {ReadResponse{Ref, 1, 16, {}, {0x80, 0xB6, 0x00}}, "FDT/ReadResponse", "errorCode", "80B600"},
        {WriteResponse{Ref, 0, 200, {0x80, 0xC2, 0x00}}, "FDT/WriteResponse", "errorCode", "80C200"},
        {Abort{Ref}, "FDT/Abort", "communicationReference", Ref.c_str()},
        {CommunicationError{Ref, ceTimeout, "", {}, "no answer"}, "FDT/fdt:CommunicationError",
         "communicationError", "timeout"},
        {CommunicationError{Ref, ceNoDevice, "", {}, "no answer"}, "FDT/fdt:CommunicationError", "descriptor",
         "no answer"},
    };
    for (const Case& c : cases) {
        xml::XmlDocument doc;
        ASSERT_TRUE(doc.LoadXml(BuildDocument(c.response)));
        const xml::XmlNode node = doc.SelectSingleNode(c.path);
        ASSERT_FALSE(node.IsNull()) << c.path;
        EXPECT_EQ(node.GetAttribute(c.attribute).value_or("<absent>"), c.expected)
            << c.path << " " << c.attribute;
    }
    // Success carries no errorCode, and an error read carries no data.
    xml::XmlDocument ok;
    ASSERT_TRUE(ok.LoadXml(BuildDocument(ReadResponse{Ref, 1, 16, {1}, {}})));
    EXPECT_FALSE(ok.SelectSingleNode("FDT/ReadResponse").GetAttribute("errorCode"));
    xml::XmlDocument failed;
    ASSERT_TRUE(failed.LoadXml(BuildDocument(ReadResponse{Ref, 1, 16, {1}, {0x80, 0xB0, 0x00}})));
    EXPECT_TRUE(failed.SelectSingleNode("FDT/ReadResponse/fdt:CommunicationData").IsNull());
}

// Documents of other peers: other namespace declarations, lower-case hex, zero error codes.
TEST(CommunicationDocuments, ForeignSpellingsAreRead) {
    const auto parsed =
        ParseResponse(R"(<FDT xmlns:fdt="urn:other"><ReadResponse slot="3" index="9" errorCode="000000">)"
                      R"(<fdt:CommunicationData byteArray="ab0c"/></ReadResponse></FDT>)");
    ASSERT_TRUE(parsed);
    const auto& read = std::get<ReadResponse>(*parsed);
    EXPECT_EQ(read.Slot, 3);
    EXPECT_EQ(read.Index, 9);
    EXPECT_TRUE(read.ErrorCode.empty());
    EXPECT_EQ(read.Data, (std::vector<uint8_t>{0xAB, 0x0C}));

    const auto zero = ParseResponse(R"(<FDT><WriteResponse slot="3" index="9" errorCode="0"/></FDT>)");
    ASSERT_TRUE(zero);
    EXPECT_TRUE(std::get<WriteResponse>(*zero).ErrorCode.empty());

    const auto connect = ParseResponse(R"(<FDT><ConnectResponse communicationReference="r"/></FDT>)");
    ASSERT_TRUE(connect);
    EXPECT_EQ(std::get<ConnectResponse>(*connect).MaxLenDataUnit, 240);
    EXPECT_EQ(std::get<ConnectResponse>(*connect).BusAddress, 126);
}

TEST(CommunicationDocuments, MalformedDocumentsAreRefused) {
    const std::string oversized =
        "<FDT><ReadResponse slot=\"1\" index=\"2\"><fdt:CommunicationData byteArray=\"" +
        std::string(482, 'A') + "\"/></ReadResponse></FDT>";
    const char* responses[] = {
        "",
        "not xml",
        "<FDT/>",
        "<Other><ReadResponse slot=\"1\" index=\"2\"/></Other>",
        "<FDT><Unknown/></FDT>",
        "<FDT><ReadResponse index=\"2\"/></FDT>",              // slot missing
        "<FDT><ReadResponse slot=\"256\" index=\"2\"/></FDT>", // not a byte
        "<FDT><ReadResponse slot=\"-1\" index=\"2\"/></FDT>",
        "<FDT><ReadResponse slot=\" 1\" index=\"2\"/></FDT>",
        "<FDT><ReadResponse slot=\"0x1\" index=\"2\"/></FDT>",
        "<FDT><ReadResponse slot=\"1\" index=\"2\" errorCode=\"80ZZ00\"/></FDT>",
        "<FDT><ReadResponse slot=\"1\" index=\"2\" errorCode=\"80B6000000\"/></FDT>", // 5 bytes
        "<FDT><ReadResponse slot=\"1\" index=\"2\"><fdt:CommunicationData "
        "byteArray=\"ABC\"/></ReadResponse></FDT>",
        "<FDT><ReadResponse slot=\"1\" index=\"2\"><fdt:CommunicationData "
        "byteArray=\"0G\"/></ReadResponse></FDT>",
        "<FDT><ConnectResponse maxLenDataUnit=\"0\"/></FDT>",
        "<!DOCTYPE FDT [<!ENTITY e \"x\">]><FDT><Abort/></FDT>",
        oversized.c_str(),
    };
    for (const char* xml : responses) {
        std::string reason;
        EXPECT_FALSE(ParseResponse(xml, &reason)) << xml;
        EXPECT_FALSE(reason.empty()) << xml;
    }
    const char* requests[] = {
        "<FDT><ConnectRequest busAddress=\"5\"/></FDT>", // api required
        "<FDT><ConnectRequest api=\"0\"/></FDT>",        // busAddress required
        "<FDT><ReadRequest slot=\"1\" index=\"2\" length=\"241\"/></FDT>",
        "<FDT><ReadResponse slot=\"1\" index=\"2\"/></FDT>", // a response is no request
    };
    for (const char* xml : requests) {
        EXPECT_FALSE(ParseRequest(xml)) << xml;
    }
}

TEST(CommunicationDocuments, HexText) {
    EXPECT_EQ(BytesToHex({0x00, 0x0A, 0xFF}), "000AFF");
    EXPECT_EQ(BytesToHex({}), "");
    EXPECT_EQ(HexToBytes("000aFF"), (std::vector<uint8_t>{0x00, 0x0A, 0xFF}));
    EXPECT_EQ(HexToBytes("F"), (std::vector<uint8_t>{0x0F}));
    EXPECT_EQ(HexToBytes(""), (std::vector<uint8_t>{}));
    EXPECT_FALSE(HexToBytes("0 1"));
    EXPECT_FALSE(HexToBytes("-1"));
}

} // namespace
} // namespace platform::fdt
