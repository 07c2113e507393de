// INI profile strings, read only, with the rules of the Windows profile-string reader.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::os {

// The rules, which differ from those of common INI parsers on purpose:
// - Lines end at LF (a CR before it is trimmed). Every line is trimmed of blanks, tabs and CR first.
// - A line starting with ";" is a comment. A ";" anywhere else belongs to the key or value.
// - A line starting with "[" and holding a "]" opens a section named by the text between the "[" and
//   the last "]", trimmed. Lines before the first section belong to none and cannot be read.
// - Any other line is a key: the text before the first "=" (trimmed) is the name, the text after it
//   (trimmed) the value; quotes are kept. A line without "=" names a key without value, which is listed
//   but reads as the default. A line whose name is empty ("=x") is ignored.
// - Section and key names compare ignoring letter case (vbTextCompare); the names asked for are
//   trimmed as well. Of two sections or two keys of equal name the first wins: the later one is
//   neither read nor listed again.
// - Lines and values have no length limit.
class ProfileText {
public:
    // `utf8` must outlive the object.
    explicit ProfileText(std::string_view utf8) : m_Text(utf8) {}

    // The value of the key, or nothing for a missing section or key (or a key without "=").
    std::optional<std::string> Find(std::string_view section, std::string_view key) const;
    std::string GetString(std::string_view section, std::string_view key,
                          std::string_view defaultValue = {}) const;
    // The section names in file order, sections without keys included.
    std::vector<std::string> SectionNames() const;
    // The key names of the section in file order; empty for a missing section.
    std::vector<std::string> KeyNames(std::string_view section) const;

private:
    std::string_view m_Text;
};

// The text of a profile file as UTF-8. The file is in Windows-1252; a file that starts with the UTF-8
// byte order mark is read as UTF-8 instead (without the mark, a malformed byte taken as Windows-1252),
// so the result is always well-formed UTF-8.
std::string DecodeProfileBytes(std::string_view bytes);

// The same operations on a file, read anew at every call so that a changed file is seen at once. A
// missing or unreadable file reads as a file without sections: the default, or an empty list.
std::string GetProfileString(const std::string& file, std::string_view section, std::string_view key,
                             std::string_view defaultValue = {});
std::vector<std::string> GetProfileSectionNames(const std::string& file);
std::vector<std::string> GetProfileKeyNames(const std::string& file, std::string_view section);

} // namespace platform::os
