#include "platform/os/ProfileString.h"

#include "platform/os/CodePage.h"
#include "platform/os/TextFile.h"
#include "platform/os/VbString.h"

#include <unordered_set>

namespace platform::os {

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

enum class LineKind { Skip, Section, Key };

struct Line {
    LineKind kind = LineKind::Skip;
    std::string_view name;
    std::string_view value;
    bool hasValue = false;
};

Line Classify(std::string_view raw) {
    Line line;
    const std::string_view text = TrimBlanks(raw);
    if (text.empty() || text.front() == ';') {
        return line;
    }
    if (text.front() == '[') {
        const std::size_t close = text.rfind(']');
        if (close != std::string_view::npos) {
            line.kind = LineKind::Section;
            line.name = TrimBlanks(text.substr(1, close - 1));
            return line;
        }
    }
    const std::size_t equals = text.find('=');
    line.name = TrimBlanks(text.substr(0, equals));
    if (line.name.empty()) {
        return line;
    }
    line.kind = LineKind::Key;
    if (equals != std::string_view::npos) {
        line.hasValue = true;
        line.value = TrimBlanks(text.substr(equals + 1));
    }
    return line;
}

// Calls `visit(line)` for every section and key line in file order until it answers false.
template <typename Visit> void ForEachLine(std::string_view text, Visit visit) {
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const Line line = Classify(text.substr(0, end));
        if (line.kind != LineKind::Skip && !visit(line)) {
            return;
        }
        if (end == std::string_view::npos) {
            return;
        }
        text.remove_prefix(end + 1);
    }
}

// Calls `visit(keyLine)` for the key lines of the first section named `section` until it answers false.
template <typename Visit> void ForEachKeyOf(std::string_view text, std::string_view section, Visit visit) {
    section = TrimBlanks(section);
    if (section.empty()) {
        return;
    }
    bool inSection = false;
    ForEachLine(text, [&](const Line& line) {
        if (line.kind == LineKind::Section) {
            if (inSection) {
                return false; // a later section of the same name is never read
            }
            inSection = EqualsNoCase(line.name, section);
            return true;
        }
        return !inSection || visit(line);
    });
}

// Names in file order, each once whatever its letter case; the first spelling is kept. A data-set file
// has one section per element, so the check must not grow with the square of the count.
class NameList {
public:
    void Add(std::string_view name) {
        if (m_Seen.insert(UCase(name)).second) {
            m_Names.emplace_back(name);
        }
    }
    std::vector<std::string> Take() { return std::move(m_Names); }

private:
    std::vector<std::string> m_Names;
    std::unordered_set<std::string> m_Seen;
};

std::string LoadProfile(const std::string& file) {
    std::string bytes;
    if (ReadFileBytes(file, bytes)) {
        return {};
    }
    return DecodeProfileBytes(bytes);
}

} // namespace

std::optional<std::string> ProfileText::Find(std::string_view section, std::string_view key) const {
    key = TrimBlanks(key);
    std::optional<std::string> result;
    if (key.empty()) {
        return result;
    }
    ForEachKeyOf(m_Text, section, [&](const Line& line) {
        if (!EqualsNoCase(line.name, key)) {
            return true;
        }
        if (line.hasValue) {
            result.emplace(line.value);
        }
        return false; // the first key of that name decides, even when it has no value
    });
    return result;
}

std::string ProfileText::GetString(std::string_view section, std::string_view key,
                                   std::string_view defaultValue) const {
    std::optional<std::string> value = Find(section, key);
    return value ? std::move(*value) : std::string(defaultValue);
}

std::vector<std::string> ProfileText::SectionNames() const {
    NameList names;
    ForEachLine(m_Text, [&](const Line& line) {
        if (line.kind == LineKind::Section && !line.name.empty()) {
            names.Add(line.name);
        }
        return true;
    });
    return names.Take();
}

std::vector<std::string> ProfileText::KeyNames(std::string_view section) const {
    NameList names;
    ForEachKeyOf(m_Text, section, [&](const Line& line) {
        names.Add(line.name);
        return true;
    });
    return names.Take();
}

std::string DecodeProfileBytes(std::string_view bytes) {
    constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
    if (!bytes.starts_with(kUtf8Mark)) {
        return Cp1252ToUtf8(bytes);
    }
    bytes.remove_prefix(kUtf8Mark.size());
    std::string text;
    text.reserve(bytes.size());
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        const std::size_t begin = pos;
        char32_t ch = 0;
        if (DecodeUtf8(bytes, pos, ch)) {
            text.append(bytes.substr(begin, pos - begin));
        } else {
            text += Cp1252ToUtf8(bytes.substr(begin, 1));
        }
    }
    return text;
}

std::string GetProfileString(const std::string& file, std::string_view section, std::string_view key,
                             std::string_view defaultValue) {
    const std::string text = LoadProfile(file);
    return ProfileText(text).GetString(section, key, defaultValue);
}

std::vector<std::string> GetProfileSectionNames(const std::string& file) {
    const std::string text = LoadProfile(file);
    return ProfileText(text).SectionNames();
}

std::vector<std::string> GetProfileKeyNames(const std::string& file, std::string_view section) {
    const std::string text = LoadProfile(file);
    return ProfileText(text).KeyNames(section);
}

} // namespace platform::os
