#include "platform/fdt/CommunicationDocuments.h"
#include "platform/com/HexText.h"

#include "platform/xml/XmlDocument.h"
#include "platform/xml/XmlNode.h"

#include <charconv>
#include <type_traits>

namespace platform::fdt {

namespace {

using platform::xml::XmlDocument;
using platform::xml::XmlNode;
using platform::xml::XmlNodeType;

constexpr const char* DefaultNamespace = "x-schema:FDTProfibusDPV1CommunicationSchema.xml";
constexpr const char* DataTypesNamespace = "x-schema:FDTDataTypesSchema.xml";
constexpr const char* DataElement = "fdt:CommunicationData";
// DPV1 error responses have three bytes; a little room for peers that send a fourth (extended) byte.
constexpr std::size_t MaxErrorCodeLength = 4;

// Builds one document: the root "FDT" and one element below it.
class Builder {
public:
    explicit Builder(const char* element) {
        XmlNode root = m_Doc.CreateElement("FDT");
        root.SetAttribute("xmlns", DefaultNamespace);
        root.SetAttribute("xmlns:fdt", DataTypesNamespace);
        m_Root = m_Doc.AppendChild(root);
        m_Element = m_Root.AppendChild(m_Doc.CreateElement(element));
    }
    Builder& Text(const char* name, const std::string& value) {
        m_Element.SetAttribute(name, value);
        return *this;
    }
    Builder& Byte(const char* name, uint8_t value) { return Text(name, std::to_string(value)); }
    Builder& ErrorCode(const std::vector<uint8_t>& code) {
        if (!code.empty()) {
            Text("errorCode", BytesToHex(code));
        }
        return *this;
    }
    Builder& Data(const std::vector<uint8_t>& data) {
        XmlNode child = m_Element.AppendChild(m_Doc.CreateElement(DataElement));
        child.SetAttribute("byteArray", BytesToHex(data));
        return *this;
    }
    std::string Xml() const { return m_Doc.Xml(); }

private:
    XmlDocument m_Doc;
    XmlNode m_Root;
    XmlNode m_Element;
};

// Reads the attributes of one parsed element; the first failure is kept and reported.
class Reader {
public:
    Reader(XmlNode element, std::string* reason) : m_Element(element), m_Reason(reason) {}

    bool Ok() const { return m_Ok; }

    std::string Text(const char* name) const { return m_Element.GetAttribute(name).value_or(std::string()); }

    void Byte(const char* name, uint8_t& out, bool required) {
        const std::optional<std::string> text = m_Element.GetAttribute(name);
        if (!text) {
            if (required) {
                Fail(std::string("missing attribute ") + name);
            }
            return;
        }
        unsigned value = 0;
        const char* first = text->data();
        const char* last = first + text->size();
        const auto [end, ec] = std::from_chars(first, last, value);
        if (text->empty() || ec != std::errc() || end != last || value > 255) {
            Fail(std::string("attribute ") + name + " is not a byte: '" + *text + "'");
            return;
        }
        out = static_cast<uint8_t>(value);
    }

    void ErrorCode(std::vector<uint8_t>& out) {
        const std::string text = Text("errorCode");
        if (text.empty()) {
            return;
        }
        std::optional<std::vector<uint8_t>> bytes = HexToBytes(text);
        if (!bytes || bytes->size() > MaxErrorCodeLength) {
            Fail("errorCode is not an error code: '" + text + "'");
            return;
        }
        bool anySet = false;
        for (uint8_t b : *bytes) {
            anySet = anySet || b != 0;
        }
        if (anySet) {
            out = std::move(*bytes);
        }
    }

    // The byteArray of the child fdt:CommunicationData; none (or an empty one) is no data.
    void Data(std::vector<uint8_t>& out) {
        for (const XmlNode& child : m_Element.ChildNodes()) {
            if (child.NodeType() != XmlNodeType::Element || child.NodeName() != DataElement) {
                continue;
            }
            const std::string text = child.GetAttribute("byteArray").value_or(std::string());
            std::optional<std::vector<uint8_t>> bytes = HexToBytes(text);
            if (!bytes || text.size() % 2 != 0) {
                Fail("byteArray is not hex bytes");
                return;
            }
            if (bytes->size() > MaxDPV1DataLength) {
                Fail("byteArray holds more than 240 bytes");
                return;
            }
            out = std::move(*bytes);
            return;
        }
    }

    void Fail(std::string why) {
        if (m_Ok && m_Reason) {
            *m_Reason = std::move(why);
        }
        m_Ok = false;
    }

private:
    XmlNode m_Element;
    std::string* m_Reason;
    bool m_Ok = true;
};

// The one element below the root "FDT"; null (with the reason) when the text is no such document.
XmlNode DocumentElement(XmlDocument& doc, std::string_view xml, std::string* reason) {
    auto fail = [reason](std::string why) {
        if (reason) {
            *reason = std::move(why);
        }
        return XmlNode();
    };
    if (!doc.LoadXml(xml)) {
        return fail("not a document: " + doc.ParseError().reason);
    }
    XmlNode root = doc.DocumentElement();
    if (root.NodeName() != "FDT") {
        return fail("root element is not FDT");
    }
    for (const XmlNode& child : root.ChildNodes()) {
        if (child.NodeType() == XmlNodeType::Element) {
            return child;
        }
    }
    return fail("no element below FDT");
}

template <typename T> std::optional<T> Done(Reader& reader, T value) {
    if (!reader.Ok()) {
        return std::nullopt;
    }
    return value;
}

} // namespace

std::string BytesToHex(const std::vector<uint8_t>& bytes) {
    return platform::com::BytesToHexText(bytes);
}

std::optional<std::vector<uint8_t>> HexToBytes(std::string_view text) {
    const auto digit = platform::com::HexDigitValue;
    std::vector<uint8_t> bytes;
    bytes.reserve(text.size() / 2 + 1);
    std::size_t pos = 0;
    if (text.size() % 2 != 0) {
        const int low = digit(text[0]);
        if (low < 0) {
            return std::nullopt;
        }
        bytes.push_back(static_cast<uint8_t>(low));
        pos = 1;
    }
    for (; pos < text.size(); pos += 2) {
        const int high = digit(text[pos]);
        const int low = digit(text[pos + 1]);
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        bytes.push_back(static_cast<uint8_t>(high * 16 + low));
    }
    return bytes;
}

std::string BuildDocument(const ConnectRequest& doc) {
    return Builder("ConnectRequest").Byte("api", doc.Api).Byte("busAddress", doc.BusAddress).Xml();
}

std::string BuildDocument(const ConnectResponse& doc) {
    return Builder("ConnectResponse")
        .Text("communicationReference", doc.CommunicationReference)
        .Byte("api", doc.Api)
        .Byte("busAddress", doc.BusAddress)
        .Byte("maxLenDataUnit", doc.MaxLenDataUnit)
        .ErrorCode(doc.ErrorCode)
        .Xml();
}

std::string BuildDocument(const ReadRequest& doc) {
    return Builder("ReadRequest")
        .Text("communicationReference", doc.CommunicationReference)
        .Byte("slot", doc.Slot)
        .Byte("index", doc.Index)
        .Byte("length", doc.Length)
        .Xml();
}

std::string BuildDocument(const ReadResponse& doc) {
    Builder builder("ReadResponse");
    builder.Text("communicationReference", doc.CommunicationReference)
        .Byte("slot", doc.Slot)
        .Byte("index", doc.Index)
        .ErrorCode(doc.ErrorCode);
    if (doc.ErrorCode.empty()) {
        builder.Data(doc.Data);
    }
    return builder.Xml();
}

std::string BuildDocument(const WriteRequest& doc) {
    return Builder("WriteRequest")
        .Text("communicationReference", doc.CommunicationReference)
        .Byte("slot", doc.Slot)
        .Byte("index", doc.Index)
        .Data(doc.Data)
        .Xml();
}

std::string BuildDocument(const WriteResponse& doc) {
    return Builder("WriteResponse")
        .Text("communicationReference", doc.CommunicationReference)
        .Byte("slot", doc.Slot)
        .Byte("index", doc.Index)
        .ErrorCode(doc.ErrorCode)
        .Xml();
}

std::string BuildDocument(const DisconnectRequest& doc) {
    return Builder("DisconnectRequest").Text("communicationReference", doc.CommunicationReference).Xml();
}

std::string BuildDocument(const DisconnectResponse& doc) {
    return Builder("DisconnectResponse")
        .Text("communicationReference", doc.CommunicationReference)
        .Byte("api", doc.Api)
        .Byte("busAddress", doc.BusAddress)
        .ErrorCode(doc.ErrorCode)
        .Xml();
}

std::string BuildDocument(const Abort& doc) {
    return Builder("Abort").Text("communicationReference", doc.CommunicationReference).Xml();
}

std::string BuildDocument(const CommunicationError& doc) {
    Builder builder("fdt:CommunicationError");
    if (!doc.CommunicationReference.empty()) {
        builder.Text("communicationReference", doc.CommunicationReference);
    }
    builder.Text("communicationError", doc.Error)
        .Text("tag", doc.Tag)
        .Text("errorCode", BytesToHex(doc.ErrorCode))
        .Text("descriptor", doc.Descriptor);
    return builder.Xml();
}

std::string BuildDocument(const Request& doc) {
    return std::visit([](const auto& d) { return BuildDocument(d); }, doc);
}

std::string BuildDocument(const Response& doc) {
    return std::visit([](const auto& d) { return BuildDocument(d); }, doc);
}

std::optional<Request> ParseRequest(std::string_view xml, std::string* reason) {
    XmlDocument doc;
    const XmlNode element = DocumentElement(doc, xml, reason);
    if (element.IsNull()) {
        return std::nullopt;
    }
    Reader reader(element, reason);
    const std::string name = element.NodeName();
    if (name == "ConnectRequest") {
        ConnectRequest r;
        reader.Byte("api", r.Api, true);
        reader.Byte("busAddress", r.BusAddress, true);
        return Done<Request>(reader, r);
    }
    if (name == "ReadRequest") {
        ReadRequest r;
        r.CommunicationReference = reader.Text("communicationReference");
        reader.Byte("slot", r.Slot, true);
        reader.Byte("index", r.Index, true);
        reader.Byte("length", r.Length, false);
        if (r.Length > MaxDPV1DataLength) {
            reader.Fail("length above 240");
        }
        return Done<Request>(reader, r);
    }
    if (name == "WriteRequest") {
        WriteRequest r;
        r.CommunicationReference = reader.Text("communicationReference");
        reader.Byte("slot", r.Slot, true);
        reader.Byte("index", r.Index, true);
        reader.Data(r.Data);
        return Done<Request>(reader, std::move(r));
    }
    if (name == "DisconnectRequest") {
        DisconnectRequest r;
        r.CommunicationReference = reader.Text("communicationReference");
        return Done<Request>(reader, r);
    }
    if (reason) {
        *reason = "unknown request element " + name;
    }
    return std::nullopt;
}

std::optional<Response> ParseResponse(std::string_view xml, std::string* reason) {
    XmlDocument doc;
    const XmlNode element = DocumentElement(doc, xml, reason);
    if (element.IsNull()) {
        return std::nullopt;
    }
    Reader reader(element, reason);
    const std::string name = element.NodeName();
    if (name == "ConnectResponse") {
        ConnectResponse r;
        r.CommunicationReference = reader.Text("communicationReference");
        reader.Byte("api", r.Api, false);
        reader.Byte("busAddress", r.BusAddress, false);
        reader.Byte("maxLenDataUnit", r.MaxLenDataUnit, false);
        if (r.MaxLenDataUnit == 0) {
            reader.Fail("maxLenDataUnit 0");
        }
        reader.ErrorCode(r.ErrorCode);
        return Done<Response>(reader, std::move(r));
    }
    if (name == "ReadResponse") {
        ReadResponse r;
        r.CommunicationReference = reader.Text("communicationReference");
        reader.Byte("slot", r.Slot, true);
        reader.Byte("index", r.Index, true);
        reader.ErrorCode(r.ErrorCode);
        reader.Data(r.Data);
        return Done<Response>(reader, std::move(r));
    }
    if (name == "WriteResponse") {
        WriteResponse r;
        r.CommunicationReference = reader.Text("communicationReference");
        reader.Byte("slot", r.Slot, true);
        reader.Byte("index", r.Index, true);
        reader.ErrorCode(r.ErrorCode);
        return Done<Response>(reader, std::move(r));
    }
    if (name == "DisconnectResponse") {
        DisconnectResponse r;
        r.CommunicationReference = reader.Text("communicationReference");
        reader.Byte("api", r.Api, false);
        reader.Byte("busAddress", r.BusAddress, false);
        reader.ErrorCode(r.ErrorCode);
        return Done<Response>(reader, std::move(r));
    }
    if (name == "Abort") {
        return Response(Abort{reader.Text("communicationReference")});
    }
    if (name == "fdt:CommunicationError") {
        CommunicationError r;
        r.CommunicationReference = reader.Text("communicationReference");
        r.Error = reader.Text("communicationError");
        r.Tag = reader.Text("tag");
        r.Descriptor = reader.Text("descriptor");
        // A peer's error code of a communication error is informative only; an unreadable one is dropped
        // rather than turning a failure report into an unparseable document.
        if (std::optional<std::vector<uint8_t>> code = HexToBytes(reader.Text("errorCode"))) {
            r.ErrorCode = std::move(*code);
        }
        return Response(std::move(r));
    }
    if (reason) {
        *reason = "unknown response element " + name;
    }
    return std::nullopt;
}

} // namespace platform::fdt
