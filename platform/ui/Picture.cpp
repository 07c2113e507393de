#include "platform/ui/Picture.h"

#include "platform/com/ComError.h"
#include "platform/ui/ScreenMetrics.h"

#include <array>
#include <fstream>
#include <iterator>
#include <vector>

namespace platform::ui {

Picture::Picture(std::string path, PictureFormat format, int32_t widthPixels, int32_t heightPixels)
    : m_Path(std::move(path)), m_Format(format), m_WidthPixels(widthPixels), m_HeightPixels(heightPixels) {}

float Picture::Width() const {
    return PixelsToTwipsX(static_cast<float>(m_WidthPixels));
}
float Picture::Height() const {
    return PixelsToTwipsY(static_cast<float>(m_HeightPixels));
}

namespace {

uint32_t Le32(const std::vector<uint8_t>& b, std::size_t at) {
    return static_cast<uint32_t>(b[at]) | (static_cast<uint32_t>(b[at + 1]) << 8) |
           (static_cast<uint32_t>(b[at + 2]) << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}
uint32_t Be32(const std::vector<uint8_t>& b, std::size_t at) {
    return (static_cast<uint32_t>(b[at]) << 24) | (static_cast<uint32_t>(b[at + 1]) << 16) |
           (static_cast<uint32_t>(b[at + 2]) << 8) | static_cast<uint32_t>(b[at + 3]);
}
uint32_t Le16(const std::vector<uint8_t>& b, std::size_t at) {
    return static_cast<uint32_t>(b[at]) | (static_cast<uint32_t>(b[at + 1]) << 8);
}

[[noreturn]] void Invalid(const std::string& path) {
    throw com::ComError(errInvalidPicture, "Invalid picture: " + path, "LoadPicture");
}

} // namespace

PicturePtr LoadPicture(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw com::ComError(errFileNotFound, "File not found: " + path, "LoadPicture");
    }
    // The headers of all four formats lie within the first 32 bytes.
    std::vector<uint8_t> head(32);
    in.read(reinterpret_cast<char*>(head.data()), static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<std::size_t>(in.gcount()));

    auto checked = [&](PictureFormat format, int64_t width, int64_t height) {
        if (width <= 0 || height <= 0 || width > 65535 || height > 65535) {
            Invalid(path);
        }
        return std::make_shared<const Picture>(path, format, static_cast<int32_t>(width),
                                               static_cast<int32_t>(height));
    };
    if (head.size() >= 26 && head[0] == 'B' && head[1] == 'M') {
        const auto width = static_cast<int32_t>(Le32(head, 18));
        const auto height = static_cast<int32_t>(Le32(head, 22)); // negative for top-down bitmaps
        return checked(PictureFormat::Bitmap, width, height < 0 ? -static_cast<int64_t>(height) : height);
    }
    static constexpr std::array<uint8_t, 8> pngSignature = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (head.size() >= 24 && std::equal(pngSignature.begin(), pngSignature.end(), head.begin()) &&
        head[12] == 'I' && head[13] == 'H' && head[14] == 'D' && head[15] == 'R') {
        return checked(PictureFormat::Png, Be32(head, 16), Be32(head, 20));
    }
    if (head.size() >= 22 && head[0] == 0 && head[1] == 0 && head[2] == 1 && head[3] == 0 &&
        Le16(head, 4) > 0) {
        // The first image of the icon; a size byte of 0 means 256.
        return checked(PictureFormat::Icon, head[6] == 0 ? 256 : head[6], head[7] == 0 ? 256 : head[7]);
    }
    if (head.size() >= 10 && head[0] == 'G' && head[1] == 'I' && head[2] == 'F' && head[3] == '8') {
        return checked(PictureFormat::Gif, Le16(head, 6), Le16(head, 8));
    }
    Invalid(path);
}

} // namespace platform::ui
