// Picture: an image loaded from a file, shared by reference so that its identity can be compared.
#pragma once

#include "platform/com/Variant.h"

#include <cstdint>
#include <memory>
#include <string>

namespace platform::ui {

// "File not found" and "Invalid picture", the errors LoadPicture raises.
constexpr int32_t errFileNotFound = 53;
constexpr int32_t errInvalidPicture = 481;

enum class PictureFormat { Bitmap, Png, Icon, Gif };

// The model keeps the file and the image size; a renderer decodes the pixels itself. Pictures are
// handed around as shared_ptr<const Picture>: an image list answers the same object for a key every
// time, so "does this control show the very picture of that key" is a pointer comparison.
class Picture : public com::Object {
public:
    Picture(std::string path, PictureFormat format, int32_t widthPixels, int32_t heightPixels);

    std::string ClassName() const override { return "Picture"; }
    const std::string& Path() const { return m_Path; }
    PictureFormat Format() const { return m_Format; }
    int32_t WidthPixels() const { return m_WidthPixels; }
    int32_t HeightPixels() const { return m_HeightPixels; }
    // In twips through the current screen metrics.
    float Width() const;
    float Height() const;

private:
    std::string m_Path;
    PictureFormat m_Format;
    int32_t m_WidthPixels;
    int32_t m_HeightPixels;
};

using PicturePtr = std::shared_ptr<const Picture>;

// Reads the header of a BMP, PNG, ICO or GIF file. Each call makes a new picture object (two loads of
// one file are two pictures, as the toolkit's LoadPicture does). Raises 53 when the file cannot be read
// and 481 when it is none of these formats or its header is cut short.
PicturePtr LoadPicture(const std::string& path);

} // namespace platform::ui
