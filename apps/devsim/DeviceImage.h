// DeviceImage: the simulated device's memory as data, one entry per DPV1 slot and index, loaded from an image
// file.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::xml {
class XmlDocument;
}

namespace devsim {

// Who may write an entry.
enum class WriteAccess {
    ReadOnly, // every write is access denied
    Writable, // writable while the write locking is open
    Extended, // writable only while the write locking holds the extended-access value
};

struct ImageEntry {
    uint8_t slot = 0;
    uint8_t index = 0;
    std::string name;
    WriteAccess access = WriteAccess::ReadOnly;
    std::vector<uint8_t> initial; // its size is the entry's length
};

struct ImageAddress {
    uint8_t slot = 0;
    uint8_t index = 0;
    auto operator<=>(const ImageAddress&) const = default;
};

// The entries of an image, by address and by name.
class DeviceImage {
public:
    // Reads an image file (the DeviceImage/Entry format of resources/devsim). Throws std::runtime_error
    // naming the file and the offending entry when the file does not load, an attribute is missing or out
    // of range, the data is not hex, its byte count differs from length (or exceeds the 240 bytes a DPV1
    // telegram carries), or an address or a name occurs twice.
    static DeviceImage Load(const std::string& path);
    // The same from the text of an image file; `origin` names it in error messages.
    static DeviceImage Parse(std::string_view xml, std::string_view origin = "image");
    // The image file that the build copies into the installation folder.
    static std::string DefaultPath();

    void Add(ImageEntry entry); // throws std::invalid_argument on a duplicate address or name

    const ImageEntry* Find(ImageAddress address) const;
    const ImageEntry* FindByName(std::string_view name) const;
    // True when the device has any entry in the slot.
    bool HasSlot(uint8_t slot) const;
    const std::map<ImageAddress, ImageEntry>& Entries() const { return m_Entries; }

private:
    static DeviceImage FromDocument(const platform::xml::XmlDocument& document, std::string_view origin);

    std::map<ImageAddress, ImageEntry> m_Entries;
    std::map<std::string, ImageAddress, std::less<>> m_ByName;
};

} // namespace devsim
