#include "platform/com/HexText.h"

#include <gtest/gtest.h>

namespace platform::com {
namespace {

TEST(HexText, BytesAndTextRoundTrip) {
    const std::vector<uint8_t> bytes{0x01, 0xAB, 0x00, 0xFF};
    EXPECT_EQ(BytesToHexText(bytes), "01AB00FF");
    EXPECT_EQ(HexTextToBytes("01ab00Ff"), bytes);
    EXPECT_EQ(HexTextToBytes(""), std::vector<uint8_t>{});
}

TEST(HexText, RefusesOddLengthsAndOtherCharacters) {
    for (const char* text : {"1", "0G", " 01", "01 ", "0x01", "+1"}) {
        EXPECT_FALSE(HexTextToBytes(text)) << text;
    }
}

} // namespace
} // namespace platform::com
