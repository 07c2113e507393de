// XmlDocument: an XML document in the MSXML shape over pugixml: load, parse-error report, save.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/xml/XmlNode.h"

namespace platform::xml {

// The report of the last load, in the fields of MSXML's parseError.
struct XmlParseError {
    int32_t errorCode = 0; // 0 after a good load, one of XmlErrorCode otherwise
    std::string reason;    // English text ending in CR LF, as MSXML's reason does, so a report can follow on
    int32_t line = 0;      // 1-based line of the error
    int32_t linepos = 0;   // 1-based character position within that line
    int32_t filepos = 0;   // 0-based character position within the document
    std::string srcText;   // the text of the offending line, without its line break
    std::string url;       // the path for Load, empty for LoadXml
};

enum class XmlErrorCode : int32_t {
    None = 0,
    FileNotFound = 1,
    FileUnreadable = 2,
    UnsupportedEncoding = 3,
    InvalidCharacter = 4, // bytes that are not valid in the declared encoding
    DtdProhibited = 5,
    MultipleDocumentElements = 6,
    NoDocumentElement = 7,
    Syntax = 8, // malformed markup; the reason says which
    OutOfMemory = 9,
};

struct XmlDocumentState;

// A handle with reference semantics: copies refer to the same document (as COM references do), and the
// document's nodes keep its tree alive. Loading replaces the tree; handles to nodes of the former tree
// still work but refer to that former tree, no longer part of this document.
// No DTD is ever processed: a document with a DOCTYPE is refused with "DTD is prohibited", so neither
// entity expansion nor external entities can happen; references to undeclared entities stay literal text.
class XmlDocument {
public:
    XmlDocument();

    // Reads a file. The encoding comes from a byte-order mark (UTF-8, UTF-16) or the declaration
    // (encoding="ISO-8859-1", "windows-1252", ...; UTF-8 when none); text comes out as UTF-8.
    // On failure the document is empty and ParseError() says why.
    bool Load(const std::string& path);
    // Parses UTF-8 text; any encoding in the declaration is ignored, as the text is already decoded.
    bool LoadXml(std::string_view text);
    const XmlParseError& ParseError() const;

    XmlNode DocumentElement() const;
    // The document node itself (type Document), for code that takes any node.
    XmlNode AsNode() const;
    XmlNodeList ChildNodes() const;

    // A detached element of this document, to be placed with AppendChild; null for an invalid name.
    XmlNode CreateElement(std::string_view name);
    XmlNode AppendChild(const XmlNode& child);

    XmlNode SelectSingleNode(std::string_view path) const;
    XmlNodeList SelectNodes(std::string_view path) const;
    // The error of the last selection or Save, empty when it succeeded.
    std::string LastError() const;

    std::string Xml() const;
    // Writes UTF-8 with a declaration saying so (whatever encoding the document was read in), one
    // top-level node per line. False, with LastError(), when the file cannot be written.
    bool Save(const std::string& path) const;

private:
    friend class XmlNode;
    explicit XmlDocument(std::shared_ptr<XmlDocumentState> state);
    bool Parse(std::string text, std::string url);

    std::shared_ptr<XmlDocumentState> m_State;
};

} // namespace platform::xml
