// The DPV1 telegrams of the simulated device as annotated bytes: encoders, decoders, malformed input.
#include "apps/devsim/Dpv1Pdu.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace devsim;

std::vector<uint8_t> Hex(std::string_view text) {
    std::vector<uint8_t> out;
    std::string digits;
    for (char c : text) {
        if (c != ' ') {
            digits += c;
        }
    }
    for (std::size_t i = 0; i + 1 < digits.size(); i += 2) {
        out.push_back(static_cast<uint8_t>(std::stoi(digits.substr(i, 2), nullptr, 16)));
    }
    return out;
}

struct RequestCase {
    const char* name;
    const char* bytes;
    Dpv1Request request;
};

const RequestCase RequestCases[] = {
    // function 5E, slot 0, index 26, at most 240 bytes
    {"Read", "5E 00 1A F0", Dpv1ReadRequest{0, 26, 240}},
    // function 5F, slot 1, index 30, length 2, data 01 15
    {"Write", "5F 01 1E 02 0115", Dpv1WriteRequest{1, 30, {0x01, 0x15}}},
    // function 5F, slot 4, index 29, length 0: an empty write is a telegram too
    {"EmptyWrite", "5F 04 1D 00", Dpv1WriteRequest{4, 29, {}}},
    // function 57, 3 reserved, send timeout 0x012C, features 0001, profile features 0000, profile ident 0000,
    // S_Type 0, S_Len 0, D_Type 0, D_Len 0
    {"Initiate", "57 000000 012C 0001 0000 0000 00 00 00 00", Dpv1InitiateRequest{300}},
    // function 58, subnet 0, reason 0x30 (user), detail 0000
    {"Abort", "58 00 30 0000", Dpv1Abort{0, 0x30, 0}},
};

class PduRequestTest : public testing::TestWithParam<RequestCase> {};

TEST_P(PduRequestTest, EncodesAndDecodesSymmetrically) {
    const auto& c = GetParam();
    auto bytes = Hex(c.bytes);
    EXPECT_EQ(EncodeRequest(c.request), bytes);
    auto decoded = DecodeRequest(bytes);
    ASSERT_TRUE(decoded.value.has_value());
    EXPECT_EQ(*decoded.value, c.request);
}

TEST_P(PduRequestTest, OneByteShortFails) {
    auto bytes = Hex(GetParam().bytes);
    bytes.pop_back();
    auto decoded = DecodeRequest(bytes);
    EXPECT_FALSE(decoded.value.has_value());
    EXPECT_EQ(decoded.error, PduDecodeError::Truncated);
}

TEST_P(PduRequestTest, OneByteTooManyFails) {
    auto bytes = Hex(GetParam().bytes);
    bytes.push_back(0);
    auto decoded = DecodeRequest(bytes);
    EXPECT_FALSE(decoded.value.has_value());
    EXPECT_EQ(decoded.error, PduDecodeError::TrailingBytes);
}

INSTANTIATE_TEST_SUITE_P(Telegrams, PduRequestTest, testing::ValuesIn(RequestCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct ResponseCase {
    const char* name;
    const char* bytes;
    Dpv1Response response;
};

const ResponseCase ResponseCases[] = {
    // function 5E, slot 0, index 26, length 2, DEVICE_MAN_ID 01D3
    {"Read", "5E 00 1A 02 01D3", Dpv1ReadResponse{0, 26, {0x01, 0xD3}}},
    // function 5F, slot 0, index 18, length 32 written
    {"Write", "5F 00 12 20", Dpv1WriteResponse{0, 18, 32}},
    // function 5E + error bit, Error_Decode 80 (DPV1), Error_Code_1 B0 (invalid index), Error_Code_2 00
    {"ReadError", "DE 80 B0 00", Dpv1ErrorResponse{dpv1fnRead, {0x80, 0xB0, 0x00}}},
    // function 5F + error bit, access denied
    {"WriteError", "DF 80 B6 00", Dpv1ErrorResponse{dpv1fnWrite, {0x80, 0xB6, 0x00}}},
    // function 57, max length 240, features 0001, profile features, ident, S/D type and length all 0
    {"Initiate", "57 F0 0001 0000 0000 00 00 00 00", Dpv1InitiateResponse{240}},
    // function 58, subnet 0, reason 35 (resource), detail 0000
    {"Abort", "58 00 35 0000", Dpv1Abort{0, 0x35, 0}},
};

class PduResponseTest : public testing::TestWithParam<ResponseCase> {};

TEST_P(PduResponseTest, EncodesAndDecodesSymmetrically) {
    const auto& c = GetParam();
    auto bytes = Hex(c.bytes);
    EXPECT_EQ(EncodeResponse(c.response), bytes);
    auto decoded = DecodeResponse(bytes);
    ASSERT_TRUE(decoded.value.has_value());
    EXPECT_EQ(*decoded.value, c.response);
}

TEST_P(PduResponseTest, OneByteShortFails) {
    auto bytes = Hex(GetParam().bytes);
    bytes.pop_back();
    EXPECT_EQ(DecodeResponse(bytes).error, PduDecodeError::Truncated);
}

INSTANTIATE_TEST_SUITE_P(Telegrams, PduResponseTest, testing::ValuesIn(ResponseCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PduTest, MalformedTelegramsSayWhy) {
    EXPECT_EQ(DecodeRequest({}).error, PduDecodeError::Empty);
    EXPECT_EQ(DecodeRequest(Hex("12 00 00 00")).error, PduDecodeError::UnknownFunction);
    // A write whose length byte promises more data than follows.
    EXPECT_EQ(DecodeRequest(Hex("5F 00 12 20 2020")).error, PduDecodeError::Truncated);
    // An initiate whose address lengths point past the end.
    EXPECT_EQ(DecodeRequest(Hex("57 000000 012C 0001 0000 0000 00 05 00 00 0102")).error,
              PduDecodeError::Truncated);
    // An error bit on a function that has no negative response.
    EXPECT_EQ(DecodeResponse(Hex("D8 80 B0 00")).error, PduDecodeError::UnknownFunction);
}

TEST(PduTest, DataBeyondATelegramIsNotEncodable) {
    EXPECT_THROW(EncodeRequest(Dpv1WriteRequest{0, 18, std::vector<uint8_t>(241)}), std::length_error);
    EXPECT_EQ(EncodeRequest(Dpv1WriteRequest{0, 18, std::vector<uint8_t>(240)}).size(), 244u);
}

TEST(PduTest, ErrorCodeTextsFallBack) {
    EXPECT_EQ(Dpv1ErrorCodeText(0xB6), "access denied");
    EXPECT_EQ(Dpv1ErrorCodeText(0xC2), "resource busy");
    EXPECT_EQ(Dpv1ErrorCodeText(0x17), "unknown error code");
}

} // namespace
