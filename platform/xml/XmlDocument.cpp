#include "platform/xml/XmlDocument.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <iconv.h>

#include "platform/os/CodePage.h"
#include "platform/xml/XmlTree.h"

namespace platform::xml {

namespace {

bool IsContinuationByte(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Fills line, linepos, filepos and srcText for an error at byte `offset` of the UTF-8 text. CR LF, CR and
// LF each end a line; positions count characters, not bytes.
void Locate(XmlParseError& error, std::string_view text, size_t offset) {
    offset = std::min(offset, text.size());
    size_t lineStart = 0;
    int32_t line = 1;
    for (size_t i = 0; i < offset; ++i) {
        if (text[i] == '\n' || (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n'))) {
            ++line;
            lineStart = i + 1;
        }
    }
    auto characters = [&text](size_t from, size_t to) {
        int32_t count = 0;
        for (size_t i = from; i < to; ++i) {
            count += IsContinuationByte(text[i]) ? 0 : 1;
        }
        return count;
    };
    size_t lineEnd = text.find_first_of("\r\n", lineStart);
    if (lineEnd == std::string_view::npos) {
        lineEnd = text.size();
    }
    error.line = line;
    error.linepos = characters(lineStart, offset) + 1;
    error.filepos = characters(0, offset);
    error.srcText = std::string(text.substr(lineStart, lineEnd - lineStart));
}

std::string Reason(pugi::xml_parse_status status) {
    switch (status) {
    case pugi::status_unrecognized_tag:
        return "A name or markup was expected after '<'.";
    case pugi::status_bad_pi:
        return "The declaration or processing instruction is malformed.";
    case pugi::status_bad_comment:
        return "The comment is malformed.";
    case pugi::status_bad_cdata:
        return "The CDATA section is malformed.";
    case pugi::status_bad_doctype:
        return "The document type declaration is malformed.";
    case pugi::status_bad_pcdata:
        return "The text content is malformed.";
    case pugi::status_bad_start_element:
        return "The start tag is malformed.";
    case pugi::status_bad_attribute:
        return "The attribute is malformed (a quoted value is expected).";
    case pugi::status_bad_end_element:
        return "The end tag is malformed.";
    case pugi::status_end_element_mismatch:
        return "The end tag does not match the start tag.";
    case pugi::status_no_document_element:
        return "The XML document must have a top level element.";
    case pugi::status_out_of_memory:
        return "There is not enough memory to load the document.";
    default:
        return "The document could not be parsed.";
    }
}

XmlErrorCode Code(pugi::xml_parse_status status) {
    switch (status) {
    case pugi::status_no_document_element:
        return XmlErrorCode::NoDocumentElement;
    case pugi::status_out_of_memory:
        return XmlErrorCode::OutOfMemory;
    default:
        return XmlErrorCode::Syntax;
    }
}

void Fail(XmlParseError& error, XmlErrorCode code, const std::string& reason) {
    error.errorCode = static_cast<int32_t>(code);
    error.reason = reason + "\r\n";
}

std::string AsciiLower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return lower;
}

// The value of encoding="..." in a leading XML declaration; empty when there is none.
std::string DeclaredEncoding(std::string_view bytes) {
    if (bytes.substr(0, 5) != "<?xml") {
        return {};
    }
    std::string_view declaration = bytes.substr(0, bytes.find("?>"));
    size_t at = declaration.find("encoding");
    if (at == std::string_view::npos) {
        return {};
    }
    at += 8;
    auto skipBlanks = [&declaration](size_t i) {
        while (i < declaration.size() && (declaration[i] == ' ' || declaration[i] == '\t' ||
                                          declaration[i] == '\r' || declaration[i] == '\n')) {
            ++i;
        }
        return i;
    };
    at = skipBlanks(at);
    if (at >= declaration.size() || declaration[at] != '=') {
        return {};
    }
    at = skipBlanks(at + 1);
    if (at >= declaration.size() || (declaration[at] != '"' && declaration[at] != '\'')) {
        return {};
    }
    size_t end = declaration.find(declaration[at], at + 1);
    if (end == std::string_view::npos) {
        return {};
    }
    return std::string(declaration.substr(at + 1, end - at - 1));
}

enum class Decode { Ok, Unsupported, Invalid };

// Converts `bytes` in `encoding` (an iconv name) to UTF-8 in `out`; on invalid input `out` holds the
// text converted up to the fault.
Decode ToUtf8(std::string_view bytes, const std::string& encoding, std::string& out) {
    iconv_t cd = iconv_open("UTF-8", encoding.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        return Decode::Unsupported;
    }
    out.clear();
    char* in = const_cast<char*>(bytes.data());
    size_t inLeft = bytes.size();
    Decode result = Decode::Ok;
    std::string chunk(4096, '\0');
    while (inLeft > 0) {
        char* outPtr = chunk.data();
        size_t outLeft = chunk.size();
        size_t rc = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
        out.append(chunk.data(), chunk.size() - outLeft);
        if (rc == static_cast<size_t>(-1) && errno != E2BIG) {
            result = Decode::Invalid;
            break;
        }
    }
    iconv_close(cd);
    return result;
}

bool IsUtf8Name(const std::string& lowerName) {
    return lowerName.empty() || lowerName == "utf-8" || lowerName == "utf8";
}

struct FileWriter : pugi::xml_writer {
    std::ofstream& stream;
    explicit FileWriter(std::ofstream& s) : stream(s) {}
    void write(const void* data, size_t size) override {
        stream.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
};

} // namespace

XmlDocument::XmlDocument() : m_State(std::make_shared<XmlDocumentState>()) {
    m_State->tree->owner = m_State;
}

XmlDocument::XmlDocument(std::shared_ptr<XmlDocumentState> state) : m_State(std::move(state)) {}

bool XmlDocument::Parse(std::string text, std::string url) {
    // A fresh tree: handles into the former content keep that tree alive instead of dangling.
    auto tree = std::make_shared<XmlTree>();
    tree->owner = m_State;
    m_State->tree = tree;
    XmlParseError& error = m_State->parseError;
    error = XmlParseError();
    error.url = std::move(url);

    // The DOCTYPE is parsed only to be found and refused; pugixml never expands entities from it.
    // Whitespace between elements is dropped, but an element whose only content is blanks keeps it as
    // its text, so a value " " survives a save and load.
    const unsigned options = pugi::parse_default | pugi::parse_declaration | pugi::parse_doctype |
                             pugi::parse_comments | pugi::parse_pi | pugi::parse_ws_pcdata_single;
    pugi::xml_parse_result result =
        tree->doc.load_buffer(text.data(), text.size(), options, pugi::encoding_utf8);
    if (!result) {
        auto offset = static_cast<size_t>(result.offset);
        // pugixml reports an element left open at the end of the text as a mismatch too; only a real
        // mismatch stands on the name of an end tag.
        if (result.status == pugi::status_end_element_mismatch &&
            (offset < 2 || text.compare(offset - 2, 2, "</") != 0)) {
            Fail(error, XmlErrorCode::Syntax, "The document ends before all elements are closed.");
            offset = text.size();
        } else {
            Fail(error, Code(result.status), Reason(result.status));
        }
        Locate(error, text, offset);
        tree->doc.reset();
        return false;
    }
    bool seenElement = false;
    for (pugi::xml_node top : tree->doc.children()) {
        size_t offset = static_cast<size_t>(top.offset_debug());
        if (top.type() == pugi::node_doctype) {
            size_t start = text.rfind("<!DOCTYPE", offset);
            Fail(error, XmlErrorCode::DtdProhibited, "DTD is prohibited");
            Locate(error, text, start == std::string::npos ? offset : start);
            tree->doc.reset();
            return false;
        }
        if (top.type() == pugi::node_element) {
            if (seenElement) {
                Fail(error, XmlErrorCode::MultipleDocumentElements, "Only one top level element is allowed.");
                Locate(error, text, offset > 0 ? offset - 1 : offset);
                tree->doc.reset();
                return false;
            }
            seenElement = true;
        }
    }
    return true;
}

bool XmlDocument::LoadXml(std::string_view text) {
    return Parse(std::string(text), {});
}

bool XmlDocument::Load(const std::string& path) {
    auto failEarly = [this, &path](XmlErrorCode code, const std::string& reason, std::string_view text = {}) {
        m_State->tree = std::make_shared<XmlTree>();
        m_State->tree->owner = m_State;
        m_State->parseError = XmlParseError();
        m_State->parseError.url = path;
        Fail(m_State->parseError, code, reason);
        if (code == XmlErrorCode::InvalidCharacter) {
            Locate(m_State->parseError, text, text.size());
        }
        return false;
    };
    std::error_code ignored;
    if (!std::filesystem::exists(path, ignored)) {
        return failEarly(XmlErrorCode::FileNotFound, "The system cannot find the file specified.");
    }
    if (!std::filesystem::is_regular_file(path, ignored)) {
        return failEarly(XmlErrorCode::FileUnreadable, "The path does not name a file.");
    }
    std::ifstream stream(path, std::ios::binary);
    if (!stream) {
        return failEarly(XmlErrorCode::FileUnreadable, "The file cannot be opened.");
    }
    std::string bytes((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
    if (stream.bad()) {
        return failEarly(XmlErrorCode::FileUnreadable, "The file cannot be read.");
    }

    std::string_view view(bytes);
    std::string encoding;
    if (view.substr(0, 3) == "\xEF\xBB\xBF") {
        view.remove_prefix(3);
    } else if (view.substr(0, 2) == "\xFF\xFE") {
        encoding = "UTF-16LE";
        view.remove_prefix(2);
    } else if (view.substr(0, 2) == "\xFE\xFF") {
        encoding = "UTF-16BE";
        view.remove_prefix(2);
    } else {
        encoding = DeclaredEncoding(view);
    }
    std::string lower = AsciiLower(encoding);
    if (IsUtf8Name(lower)) {
        return Parse(std::string(view), path);
    }
    // Files from Windows often say ISO-8859-1 but mean Windows-1252; the two differ only in 0x80-0x9F,
    // where ISO-8859-1 has control characters that no text uses. The system's one Windows-1252
    // converter also maps every byte, so no 8-bit file fails to decode.
    if (lower == "iso-8859-1" || lower == "latin1" || lower == "windows-1252" || lower == "cp1252" ||
        lower == "us-ascii" || lower == "ascii") {
        return Parse(os::Cp1252ToUtf8(view), path);
    }
    std::string text;
    switch (ToUtf8(view, encoding, text)) {
    case Decode::Ok:
        return Parse(std::move(text), path);
    case Decode::Unsupported:
        return failEarly(XmlErrorCode::UnsupportedEncoding,
                         "The encoding \"" + encoding + "\" is not supported.");
    case Decode::Invalid:
        break;
    }
    return failEarly(XmlErrorCode::InvalidCharacter,
                     "The file contains a character that is invalid in the encoding \"" + encoding + "\".",
                     text);
}

const XmlParseError& XmlDocument::ParseError() const {
    return m_State->parseError;
}

XmlNode XmlDocument::AsNode() const {
    return XmlNode(m_State->tree, m_State->tree->doc);
}

XmlNode XmlDocument::DocumentElement() const {
    for (XmlNode child : AsNode().ChildNodes()) {
        if (child.NodeType() == XmlNodeType::Element) {
            return child;
        }
    }
    return {};
}

XmlNodeList XmlDocument::ChildNodes() const {
    return AsNode().ChildNodes();
}

XmlNode XmlDocument::CreateElement(std::string_view name) {
    if (!IsValidXmlName(name)) {
        return {};
    }
    XmlTree& tree = *m_State->tree;
    return XmlNode(m_State->tree, tree.Holder().append_child(std::string(name).c_str()));
}

XmlNode XmlDocument::AppendChild(const XmlNode& child) {
    return AsNode().AppendChild(child);
}

XmlNode XmlDocument::SelectSingleNode(std::string_view path) const {
    return AsNode().SelectSingleNode(path);
}

XmlNodeList XmlDocument::SelectNodes(std::string_view path) const {
    return AsNode().SelectNodes(path);
}

std::string XmlDocument::LastError() const {
    return m_State->tree->lastError;
}

std::string XmlDocument::Xml() const {
    return AsNode().Xml();
}

bool XmlDocument::Save(const std::string& path) const {
    XmlTree& tree = *m_State->tree;
    std::string declaration = "<?xml version=\"";
    pugi::xml_node first = tree.doc.first_child();
    bool hasDeclaration = first && first.type() == pugi::node_declaration;
    std::string version = hasDeclaration ? first.attribute("version").as_string("1.0") : "1.0";
    declaration += version + "\" encoding=\"UTF-8\"";
    if (hasDeclaration && first.attribute("standalone")) {
        declaration += " standalone=\"" + std::string(first.attribute("standalone").value()) + "\"";
    }
    declaration += "?>\n";

    std::ofstream stream(path, std::ios::binary | std::ios::trunc);
    if (!stream) {
        tree.lastError = "Cannot write \"" + path + "\".";
        return false;
    }
    stream << declaration;
    FileWriter writer(stream);
    for (pugi::xml_node top : tree.doc.children()) {
        if (tree.IsHolder(top) || top.type() == pugi::node_declaration) {
            continue;
        }
        top.print(writer, "", pugi::format_raw);
        stream << '\n';
    }
    stream.close();
    if (!stream) {
        tree.lastError = "Cannot write \"" + path + "\".";
        return false;
    }
    tree.lastError.clear();
    return true;
}

} // namespace platform::xml
