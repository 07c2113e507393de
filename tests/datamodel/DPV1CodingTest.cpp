// Tests of the DPV1 coding: value coders per type as annotated bytes, record members sharing a byte, request
// addressing, response decoding into the elements, DPV1 error codes, busy retry and read back.
#include "datamodel/DPV1Coding.h"

#include "datamodel/DataElementTypes.h"
#include "datamodel/clsDataElement.h"
#include "platform/com/ComError.h"
#include "platform/runtime/DTMContext.h"
#include "platform/runtime/IPrivateDataModel.h"

#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

using datamodel::clsDataElement;
using datamodel::DPV1RetryState;
using datamodel::DPV1ValueCoding;
using platform::com::ComError;
using platform::com::Variant;
using platform::runtime::DPV1Stream;
using platform::runtime::DTMContext;
using platform::runtime::TransactionRequest;
using namespace datamodel; // value type codes, flag bits, transaction error codes

// Hex bytes with blanks and "|" between the groups and /* comments */, as the annotated cases write them.
std::vector<uint8_t> Hex(std::string_view text) {
    std::vector<uint8_t> bytes;
    std::string digits;
    for (std::size_t pos = 0; pos < text.size(); ++pos) {
        if (text.substr(pos, 2) == "/*") {
            const std::size_t end = text.find("*/", pos + 2);
            pos = end == std::string_view::npos ? text.size() : end + 1;
            continue;
        }
        const char ch = text[pos];
        if (std::isxdigit(static_cast<unsigned char>(ch)) != 0) {
            digits.push_back(ch);
        }
        if (digits.size() == 2) {
            bytes.push_back(static_cast<uint8_t>(std::stoi(digits, nullptr, 16)));
            digits.clear();
        }
    }
    return bytes;
}

Variant Bytes(std::string_view text) {
    return Variant::ByteArray(Hex(text));
}

double DateSerial(int year, int month, int day, int hour, int minute, int milliseconds) {
    return platform::com::MakeDate({.year = year, .month = month, .day = day}) +
           (hour * 3600000.0 + minute * 60000.0 + milliseconds) / 86400000.0;
}

// ---- Value coders ---------------------------------------------------------------------------------------

struct CodecCase {
    const char* name;
    DPV1ValueCoding coding;
    Variant written; // Empty: the case only decodes
    const char* bytes;
    Variant read;
};

void PrintTo(const CodecCase& c, std::ostream* os) {
    *os << c.name;
}

class ValueCodecTest : public ::testing::TestWithParam<CodecCase> {};

TEST_P(ValueCodecTest, EncodesToTheBytesAndDecodesThemBack) {
    const CodecCase& c = GetParam();
    const std::vector<uint8_t> bytes = Hex(c.bytes);
    if (!c.written.IsEmpty()) {
        DPV1Stream out;
        ASSERT_TRUE(EncodeValue(out, c.coding, c.written));
        EXPECT_EQ(out.Data(), bytes);
        EXPECT_EQ(out.Position(), static_cast<int32_t>(bytes.size()));
    }
    DPV1Stream in(bytes);
    Variant value = Variant::String("old");
    ASSERT_TRUE(DecodeValue(in, c.coding, value));
    EXPECT_EQ(value, c.read); // kind included
    EXPECT_EQ(in.Position(), static_cast<int32_t>(bytes.size()));
}

TEST_P(ValueCodecTest, ADecoderGivenOneByteShortFailsAndKeepsTheValue) {
    const CodecCase& c = GetParam();
    std::vector<uint8_t> bytes = Hex(c.bytes);
    bytes.pop_back();
    DPV1Stream in(bytes);
    Variant value = Variant::String("old");
    try {
        DecodeValue(in, c.coding, value);
        FAIL() << "no error for truncated data";
    } catch (const ComError& e) {
        EXPECT_EQ(e.Number(), platform::runtime::errDPV1Truncated);
    }
    EXPECT_EQ(value, Variant::String("old"));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(EveryCodedType, ValueCodecTest, ::testing::Values(
    CodecCase{"ByteArrayReversed", {.valueType = vtByteArray, .length = 3}, Bytes("01 02 03"),
              "03 02 01", Bytes("01 02 03")},
    CodecCase{"ByteArrayRaw", {.valueType = vtByteArray, .length = 3, .rawByteOrder = true}, Bytes("01 02 03"),
              "01 02 03", Bytes("01 02 03")},
    // A short value is filled at its own end, so it comes back zero-padded and not shifted.
    CodecCase{"ByteArrayShortReversed", {.valueType = vtByteArray, .length = 4}, Bytes("01 02"),
              "00 00 | 02 01", Bytes("01 02 00 00")},
    CodecCase{"ByteArrayShortRaw", {.valueType = vtByteArray, .length = 4, .rawByteOrder = true}, Bytes("01 02"),
              "01 02 | 00 00", Bytes("01 02 00 00")},
    CodecCase{"ByteArrayLongCut", {.valueType = vtByteArray, .length = 2}, Bytes("01 02 03 04"),
              "02 01", Bytes("01 02")},
    CodecCase{"ByteArrayEmptyIsZeros", {.valueType = vtByteArray, .length = 2, .rawByteOrder = true},
              Variant::ByteArray({}), "00 00", Bytes("00 00")},
    CodecCase{"Unsigned8", {.valueType = vtUnsigned8, .length = 1}, Variant::Long(42), "2A", Variant::Byte(42)},
    CodecCase{"Unsigned8HighNibble", {.valueType = vtUnsigned8, .length = 1, .accessMask = 0xF0},
              Variant::Byte(0x0C), "C0 /* 0xC << 4 */", Variant::Byte(0x0C)},
    CodecCase{"Unsigned16", {.valueType = vtUnsigned16, .length = 2}, Variant::Long(0x1234),
              "12 34", Variant::Long(0x1234)},
    CodecCase{"Unsigned16Raw", {.valueType = vtUnsigned16, .length = 2, .rawByteOrder = true},
              Variant::Long(0x1234), "34 12", Variant::Long(0x1234)},
    CodecCase{"Unsigned24", {.valueType = vtUnsigned24, .length = 3}, Variant::Long(0x123456),
              "12 34 56", Variant::Long(0x123456)},
    CodecCase{"Unsigned24Raw", {.valueType = vtUnsigned24, .length = 3, .rawByteOrder = true},
              Variant::Long(0x123456), "56 34 12", Variant::Long(0x123456)},
    CodecCase{"Integer16", {.valueType = vtInteger16, .length = 2}, Variant::Long(-2),
              "FF FE", Variant::Integer(-2)},
    CodecCase{"Integer16Raw", {.valueType = vtInteger16, .length = 2, .rawByteOrder = true}, Variant::Long(-2),
              "FE FF", Variant::Integer(-2)},
    // Integer 24 and float ignore the byte-order switch.
    CodecCase{"Integer24", {.valueType = vtInteger24, .length = 3}, Variant::Long(-2),
              "FF FF FE", Variant::Long(-2)},
    CodecCase{"Integer24RawIgnored", {.valueType = vtInteger24, .length = 3, .rawByteOrder = true},
              Variant::Long(-8388608), "80 00 00", Variant::Long(-8388608)},
    CodecCase{"Integer32", {.valueType = vtInteger32, .length = 4}, Variant::Long(-2),
              "FF FF FF FE", Variant::Long(-2)},
    CodecCase{"Integer32Raw", {.valueType = vtInteger32, .length = 4, .rawByteOrder = true},
              Variant::Long(0x01020304), "04 03 02 01", Variant::Long(0x01020304)},
    CodecCase{"Float", {.valueType = vtFloat, .length = 4}, Variant::Double(1.5),
              "3F C0 00 00 /* IEEE single */", Variant::Single(1.5f)},
    CodecCase{"FloatRawIgnored", {.valueType = vtFloat, .length = 4, .rawByteOrder = true},
              Variant::Single(-2.0f), "C0 00 00 00", Variant::Single(-2.0f)},
    // True held as -1 goes out as its low byte; the answer is read as a byte.
    CodecCase{"BooleanTrue", {.valueType = vtBoolean, .length = 1}, Variant::Boolean(true), "FF",
              Variant::Byte(0xFF)},
    CodecCase{"BooleanFalse", {.valueType = vtBoolean, .length = 1}, Variant::Boolean(false), "00",
              Variant::Byte(0)},
    CodecCase{"BooleanNumber", {.valueType = vtBoolean, .length = 1}, Variant::Long(1), "01", Variant::Byte(1)},
    CodecCase{"Date", {.valueType = vtDate, .length = 8},
              Variant::Date(DateSerial(2024, 3, 15, 13, 45, 30250)),
              "76 2A /* 30.250 s */ | 2D /* 45 min */ | 0D /* 13 h */ | AF /* Friday, 15th */ | 03 | 18 /* 2024 */"
              " | 00 /* reserved */",
              Variant::Date(DateSerial(2024, 3, 15, 13, 45, 30250))},
    CodecCase{"DateLastMillisecondOfCentury", {.valueType = vtDate, .length = 8},
              Variant::Date(DateSerial(1999, 12, 31, 23, 59, 59999)),
              "EA 5F | 3B | 17 | BF /* Friday, 31st */ | 0C | 63 /* 1999 */ | 00",
              Variant::Date(DateSerial(1999, 12, 31, 23, 59, 59999))},
    CodecCase{"DateNoTimeStampYet", {.valueType = vtDate, .length = 8}, Variant(),
              "00 00 | 00 | 00 | 00 | 00 | 00 | 00", Variant()},
    CodecCase{"TimeOfDayReadOnly", {.valueType = vtTimeOfDay, .length = 8}, Variant(),
              "00 00 | 00 | 08 | C1 /* Saturday, 1st */ | 01 | 00 /* 2000 */ | 00",
              Variant::Date(DateSerial(2000, 1, 1, 8, 0, 0))},
    CodecCase{"StringPaddedWithBlanks", {.valueType = vtString, .length = 8}, Variant::String("AB"),
              "41 42 | 20 20 20 20 20 20", Variant::String("AB")},
    CodecCase{"StringCodePage", {.valueType = vtString, .length = 6}, Variant::String("Z\xC3\xBCrich"),
              "5A FC /* u umlaut */ 72 69 63 68", Variant::String("Z\xC3\xBCrich")},
    CodecCase{"StringNumberAsText", {.valueType = vtString, .length = 3}, Variant::Long(42),
              "34 32 20", Variant::String("42")},
    CodecCase{"StringBlanksBeforeNulsKept", {.valueType = vtString, .length = 7}, Variant(),
              "61 62 63 | 20 20 | 00 00", Variant::String("abc  ")},
    CodecCase{"StringBlanksAfterNulsDropped", {.valueType = vtString, .length = 7}, Variant(),
              "61 62 63 | 00 00 | 20 20", Variant::String("abc")},
    // Packed: 6 bits per character, rounded up to whole bytes (8 -> 6, 6 -> 5, 10 -> 8 bytes).
    CodecCase{"PackedString8", {.valueType = vtString, .length = 8, .packed = true}, Variant::String("AB"),
              "04 28 20 82 08 20 /* A B and six blanks */", Variant::String("AB")},
    CodecCase{"PackedString6", {.valueType = vtString, .length = 6, .packed = true}, Variant::String("ABCDEF"),
              "04 20 C4 14 60 /* 36 bits and 4 spare */", Variant::String("ABCDEF")},
    CodecCase{"PackedString10", {.valueType = vtString, .length = 10, .packed = true}, Variant::String("A"),
              "06 08 20 82 08 20 82 00", Variant::String("A")},
    CodecCase{"Unsigned32", {.valueType = vtUnsigned32, .length = 4}, Variant::Double(4000000000.0),
              "EE 6B 28 00", Variant::Double(4000000000.0)},
    CodecCase{"Unsigned32Raw", {.valueType = vtUnsigned32, .length = 4, .rawByteOrder = true},
              Variant::Long(1), "01 00 00 00", Variant::Double(1.0)}),
    [](const ::testing::TestParamInfo<CodecCase>& info) { return std::string(info.param.name); });
// clang-format on

TEST(ValueCodec, TypesThatAreNotCodedWriteAndReadNothing) {
    for (const int32_t valueType :
         {int32_t{vtRecord}, int32_t{vtDouble}, int32_t{vtTimeDifference}, int32_t{vtDecimal}, 99}) {
        SCOPED_TRACE(valueType);
        DPV1Stream out;
        EXPECT_FALSE(EncodeValue(out, {.valueType = valueType, .length = 8}, Variant::Long(1)));
        EXPECT_EQ(out.Length(), 0);
        DPV1Stream in(Hex("01 02 03 04 05 06 07 08"));
        Variant value = Variant::Long(7);
        EXPECT_FALSE(DecodeValue(in, {.valueType = valueType, .length = 8}, value));
        EXPECT_EQ(value, Variant::Long(7));
        EXPECT_EQ(in.Position(), 0);
    }
    // The time-of-day type is read but never written.
    DPV1Stream out;
    EXPECT_FALSE(EncodeValue(out, {.valueType = vtTimeOfDay, .length = 8}, Variant::Date(1.0)));
    EXPECT_EQ(out.Length(), 0);
}

TEST(ValueCodec, AValueThatDoesNotFitItsTypeRaisesAndWritesNothing) {
    struct Case {
        const char* name;
        DPV1ValueCoding coding;
        Variant value;
        int32_t error;
    };
    const Case cases[] = {
        {"u8 above 255", {.valueType = vtUnsigned8}, Variant::Long(300), platform::com::errOverflow},
        {"u8 text", {.valueType = vtUnsigned8}, Variant::String("abc"), platform::com::errTypeMismatch},
        {"quality 64 beyond mask FC",
         {.valueType = vtUnsigned8, .accessMask = 0xFC},
         Variant::Long(64),
         platform::com::errOverflow},
        {"limit 5 beyond mask 03",
         {.valueType = vtUnsigned8, .accessMask = 0x03},
         Variant::Long(5),
         platform::com::errOverflow},
        {"0x12 beyond mask F0",
         {.valueType = vtUnsigned8, .accessMask = 0xF0},
         Variant::Long(0x12),
         platform::com::errOverflow},
        {"u16 70000", {.valueType = vtUnsigned16}, Variant::Long(70000), platform::com::errOverflow},
        {"u16 negative", {.valueType = vtUnsigned16}, Variant::Long(-1), platform::com::errOverflow},
        {"u24 2^24", {.valueType = vtUnsigned24}, Variant::Long(16777216), platform::com::errOverflow},
        {"i16 40000", {.valueType = vtInteger16}, Variant::Long(40000), platform::com::errOverflow},
        {"i24 2^23", {.valueType = vtInteger24}, Variant::Long(8388608), platform::com::errOverflow},
        {"i32 text", {.valueType = vtInteger32}, Variant::String("x"), platform::com::errTypeMismatch},
        {"float 1e39", {.valueType = vtFloat}, Variant::Double(1e39), platform::com::errOverflow},
        {"boolean 256", {.valueType = vtBoolean}, Variant::Long(256), platform::com::errOverflow},
        {"date 2051",
         {.valueType = vtDate},
         Variant::Date(DateSerial(2051, 1, 1, 0, 0, 0)),
         platform::com::errOverflow},
        {"string null",
         {.valueType = vtString, .length = 4},
         Variant::Null(),
         platform::com::errInvalidUseOfNull},
        {"bytes as text",
         {.valueType = vtByteArray, .length = 2},
         Variant::String("0102"),
         platform::com::errTypeMismatch},
        {"u32 negative", {.valueType = vtUnsigned32}, Variant::Long(-1), platform::com::errOverflow},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DPV1Stream out;
        try {
            EncodeValue(out, c.coding, c.value);
            ADD_FAILURE() << "no error";
        } catch (const ComError& e) {
            EXPECT_EQ(e.Number(), c.error);
        }
        EXPECT_EQ(out.Length(), 0);
    }
}

TEST(ValueCodec, AnEmptyDateIsTheTimeStampNeverSet) {
    DPV1Stream out;
    ASSERT_TRUE(EncodeValue(out, {.valueType = vtDate, .length = 8}, Variant()));
    EXPECT_EQ(out.Data(), Hex("00 00 | 00 | 00 | 00 | 00 | 00 | 00"));
    // Before 1951 the year byte has no room.
    try {
        EncodeValue(out, {.valueType = vtDate, .length = 8}, Variant::Date(0.0));
        ADD_FAILURE() << "no error";
    } catch (const ComError& e) {
        EXPECT_EQ(e.Number(), platform::com::errOverflow);
    }
}

TEST(ValueCodec, ValidFloatData) {
    struct Case {
        const char* bytes;
        bool valid;
    };
    const Case cases[] = {
        {"7F FF FF FF", false}, {"FF FF FF FF", false}, {"7F FF FF FE", true}, {"FF 7F FF FF", true},
        {"7E FF FF FF", true},  {"7F 80 00 00", true},  {"00 00 00 00", true}, {"FF FF FF", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(IsValidFloatData(DPV1Stream(Hex(c.bytes))), c.valid);
    }
    DPV1Stream atOffset(Hex("00 | 7F FF FF FF"));
    atOffset.SetPosition(1);
    EXPECT_FALSE(IsValidFloatData(atOffset));

    // The device's "no value" leaves the old value and still counts as read.
    Variant value = Variant::Single(2.5f);
    DPV1Stream in(Hex("FF FF FF FF"));
    EXPECT_TRUE(DecodeValue(in, {.valueType = vtFloat, .length = 4}, value));
    EXPECT_EQ(value, Variant::Single(2.5f));
}

TEST(ValueCodec, ReverseByteArrayKeepsTheBounds) {
    const Variant reversed = ReverseByteArray(Variant::ByteArray(Hex("01 02 03"), 1));
    EXPECT_EQ(reversed, Variant::ByteArray(Hex("03 02 01"), 1));
    EXPECT_TRUE(ReverseByteArray(Variant::String("010203")).IsEmpty());
    EXPECT_TRUE(ReverseByteArray(Variant()).IsEmpty());
}

TEST(ValueCodec, PackedStringByteLength) {
    EXPECT_EQ(PackedStringByteLength(8), 6);
    EXPECT_EQ(PackedStringByteLength(10), 8);
    EXPECT_EQ(PackedStringByteLength(6), 5); // 36 bits: 4 bytes would drop a character
    EXPECT_EQ(PackedStringByteLength(1), 1);
    EXPECT_EQ(PackedStringByteLength(0), 0);
    EXPECT_EQ(PackedStringByteLength(-1), -1);
}

// ---- DPV1 error codes -----------------------------------------------------------------------------------

TEST(DPV1ErrorCodeTable, UnknownCodesGiveTheUnknownRow) {
    for (const int32_t code : {0x01, 0xA3, 0xBA, 0xC4, 0xFF, 0x1B6}) {
        SCOPED_TRACE(code);
        const DPV1ErrorCodeInfo row = LookupDPV1ErrorCode(code);
        EXPECT_EQ(row.transactionError, tecUnknown);
        EXPECT_EQ(row.text, "unknown error code");
    }
    EXPECT_EQ(LookupDPV1ErrorCode(0xB6).text, "access denied");
    for (const DPV1ErrorCodeInfo& row : DPV1ErrorCodes()) {
        EXPECT_EQ(LookupDPV1ErrorCode(row.code).transactionError, row.transactionError) << int(row.code);
    }
}

// ---- Requests and responses -----------------------------------------------------------------------------

// Records which elements were announced to the model, in order.
class RecordingModel : public platform::runtime::IPrivateDataModel {
public:
    std::string IPrivateDataModel_DTMName() override { return {}; }
    std::string IPrivateDataModel_DTMVendor() override { return {}; }
    std::string IPrivateDataModel_DTMVersion() override { return {}; }
    Variant IPrivateDataModel_DTMDate() override { return {}; }
    std::string IPrivateDataModel_DTMDescriptor() override { return {}; }
    void IPrivateDataModel_CreateModel(DTMContext&) override {}
    void IPrivateDataModel_SetLanguage(DTMContext&, int32_t) override {}
    void IPrivateDataModel_DataChanged(const platform::runtime::ElementPtr& element, DTMContext&) override {
        Announced.push_back(element->IPrivateDataElement_Name());
    }
    void IPrivateDataModel_DataSetChanged(DTMContext&) override {}
    bool IPrivateDataModel_BuildTransactionRequest(DTMContext&, TransactionRequest&, bool,
                                                   const platform::runtime::ElementPtr&) override {
        return false;
    }
    bool IPrivateDataModel_ReadTransactionResponse(DTMContext&, TransactionRequest&, bool,
                                                   const platform::runtime::ElementPtr&) override {
        return false;
    }

    std::vector<std::string> Announced;
};

constexpr const char* Simulate = "FUNC/1/AI/SIMULATE/";
constexpr int16_t SimulateSlot = 1;
constexpr int16_t SimulateIndex = 50;

class DPV1ResponseTest : public ::testing::Test {
protected:
    void SetUp() override {
        context.Parameters().DataModel(model);
        tag = Add("~/Tag", vtString, -1, -1, -1, -1);
        tag->CmdErrList = "176:general invalid index|182:general access denied|194:general busy|"
                          "160:general read error|195:general unavailable|255:general unknown";
    }

    std::shared_ptr<clsDataElement> Add(const std::string& name, int32_t valueType, int32_t length,
                                        int16_t slot, int16_t index, int16_t position, uint8_t mask = 255) {
        auto element = std::make_shared<clsDataElement>();
        element->Name = name;
        element->ValueType = valueType;
        element->ValueTypeLength = length;
        element->Slot = slot;
        element->index = index;
        element->DataPosition = position;
        element->AccessMask = mask;
        element->ElementMode = emDefault;
        context.Parameters().Add(element);
        return element;
    }

    // The AI block's SIMULATE record: status quality and limit share byte 0, then the value and the switch.
    void AddSimulate() {
        simulate = Add(Simulate, vtRecord, 0, SimulateSlot, SimulateIndex, -1);
        simulate->ElementMode = emUpload | emDownload;
        quality =
            Add(std::string(Simulate) + "StatusQuality", vtUnsigned8, 1, SimulateSlot, SimulateIndex, 0, 252);
        limit = Add(std::string(Simulate) + "StatusLimit", vtUnsigned8, 1, SimulateSlot, SimulateIndex, 0, 3);
        value = Add(std::string(Simulate) + "Value", vtFloat, 4, SimulateSlot, SimulateIndex, 1);
        enabled = Add(std::string(Simulate) + "Enabled", vtUnsigned8, 1, SimulateSlot, SimulateIndex, 5);
    }

    static TransactionRequest Response(int16_t slot, int16_t index, std::string_view data,
                                       std::string_view errorData = {}) {
        TransactionRequest response;
        response.Slot = static_cast<uint8_t>(slot);
        response.Index = static_cast<uint8_t>(index);
        response.Data = Hex(data);
        response.ErrorData = Hex(errorData);
        return response;
    }

    bool Read(const std::shared_ptr<clsDataElement>& element, std::string_view data,
              std::string_view errorData = {}) {
        TransactionRequest response = Response(element->Slot, element->index, data, errorData);
        return ReadTransactionResponse(context, response, false, element, retry);
    }

    bool Written(const std::shared_ptr<clsDataElement>& element, std::string_view errorData = {}) {
        TransactionRequest response = Response(element->Slot, element->index, "", errorData);
        return ReadTransactionResponse(context, response, true, element, retry);
    }

    std::vector<uint8_t> WriteData(const std::shared_ptr<clsDataElement>& element) {
        TransactionRequest request;
        EXPECT_TRUE(BuildTransactionRequest(context, request, true, element));
        EXPECT_EQ(request.Slot, element->Slot);
        EXPECT_EQ(request.Index, element->index);
        return request.Data;
    }

    DTMContext context;
    std::shared_ptr<RecordingModel> model = std::make_shared<RecordingModel>();
    DPV1RetryState retry;
    std::shared_ptr<clsDataElement> tag;
    std::shared_ptr<clsDataElement> simulate, quality, limit, value, enabled;
};

TEST_F(DPV1ResponseTest, RequestAddressMustLieWithinOneByte) {
    struct Case {
        int16_t slot;
        int16_t index;
        bool addressed;
    };
    const Case cases[] = {{0, 255, true}, {255, 0, true}, {256, 0, false},
                          {0, -1, false}, {-1, 0, false}, {0, 256, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.slot << "/" << c.index);
        auto element = std::make_shared<clsDataElement>();
        element->ValueType = vtUnsigned8;
        element->Slot = c.slot;
        element->index = c.index;
        element->DataPosition = 0;
        element->TransientValue = Variant::Byte(5);
        TransactionRequest request;
        request.Slot = 7;
        request.Index = 9;
        request.Data = Hex("AA");
        EXPECT_EQ(BuildTransactionRequest(context, request, true, element), c.addressed);
        if (c.addressed) {
            EXPECT_EQ(request.Slot, c.slot);
            EXPECT_EQ(request.Index, c.index);
            EXPECT_EQ(request.Data, Hex("05"));
        } else {
            EXPECT_EQ(request.Slot, 7);
            EXPECT_EQ(request.Index, 9);
            EXPECT_EQ(request.Data, Hex("AA"));
        }
    }
}

TEST_F(DPV1ResponseTest, AReadRequestCarriesNoData) {
    auto element = Add("PHYS/ST_REV", vtUnsigned16, 2, 0, 17, 0);
    element->TransientValue = Variant::Long(3);
    TransactionRequest request;
    request.Data = Hex("01 02");
    ASSERT_TRUE(BuildTransactionRequest(context, request, false, element));
    EXPECT_EQ(request.Slot, 0);
    EXPECT_EQ(request.Index, 17);
    EXPECT_TRUE(request.Data.empty());
}

TEST_F(DPV1ResponseTest, MembersSharingAByteAreMergedInCodingOrder) {
    AddSimulate();
    quality->TransientValue = Variant::Byte(32);
    limit->TransientValue = Variant::Byte(2);
    value->TransientValue = Variant::Single(1.5f);
    enabled->TransientValue = Variant::Byte(1);
    EXPECT_EQ(WriteData(simulate), Hex("82 /* quality 32 << 2 | limit 2 */ | 3F C0 00 00 | 01"));

    limit->TransientValue = Variant::Byte(1);
    quality->TransientValue = Variant::Byte(63);
    EXPECT_EQ(WriteData(simulate), Hex("FD | 3F C0 00 00 | 01"));
}

TEST_F(DPV1ResponseTest, AMemberThatDoesNotFitItsMaskFailsTheRequest) {
    AddSimulate();
    for (const auto& [member, tooWide] : {std::pair{quality, 64}, std::pair{limit, 4}}) {
        SCOPED_TRACE(member->Name);
        quality->TransientValue = Variant::Byte(0);
        limit->TransientValue = Variant::Byte(0);
        member->TransientValue = Variant::Long(tooWide);
        TransactionRequest request;
        request.Data = Hex("AA");
        try {
            BuildTransactionRequest(context, request, true, simulate);
            ADD_FAILURE() << "no error";
        } catch (const ComError& e) {
            EXPECT_EQ(e.Number(), platform::com::errOverflow);
        }
        EXPECT_EQ(request.Data, Hex("AA")); // the data are not set from a failed coding
    }
}

TEST_F(DPV1ResponseTest, MembersOfUncodedTypesAndTheNodeLeaveTheirBytesToTheOthers) {
    auto node = Add("PHYS/REC/", vtRecord, 0, 0, 40, -1);
    auto wide = Add("PHYS/REC/Wide", vtDouble, 8, 0, 40, 0);
    auto count = Add("PHYS/REC/Count", vtUnsigned16, 2, 0, 40, 8);
    auto unplaced = Add("PHYS/REC/Unplaced", vtUnsigned16, 2, 0, 40, -1);
    wide->TransientValue = Variant::Double(1.0);
    count->TransientValue = Variant::Long(0x0102);
    unplaced->TransientValue = Variant::Long(0xFFFF);
    EXPECT_EQ(WriteData(node), Hex("00 00 00 00 00 00 00 00 /* double: not coded */ | 01 02"));
}

TEST_F(DPV1ResponseTest, ARecordReadFillsEveryMemberAndAnnouncesNodeAndMembers) {
    AddSimulate();
    ASSERT_TRUE(Read(simulate, "81 /* quality 32, limit 1 */ | 3F C0 00 00 | 01"));
    EXPECT_EQ(quality->DeviceValue, Variant::Byte(32));
    EXPECT_EQ(limit->DeviceValue, Variant::Byte(1));
    EXPECT_EQ(value->DeviceValue, Variant::Single(1.5f));
    EXPECT_EQ(enabled->DeviceValue, Variant::Byte(1));
    EXPECT_EQ(quality->TransientValue, Variant::Byte(32));
    EXPECT_TRUE(simulate->DeviceValue.IsEmpty());
    const std::vector<std::string> expected = {simulate->Name, quality->Name, limit->Name, value->Name,
                                               enabled->Name};
    EXPECT_EQ(model->Announced, expected);
    for (const auto& e : {simulate, quality, limit, value, enabled}) {
        EXPECT_EQ(e->StatusFlags() & sfTransErrorMask, 0) << e->Name;
    }
}

TEST_F(DPV1ResponseTest, AResponseForAnotherAddressChangesNothing) {
    auto element = Add("PHYS/ST_REV", vtUnsigned16, 2, 0, 17, 0);
    element->DeviceValue = Variant::Long(1);
    element->StatusFlags(sfRuntime);
    for (const auto& [slot, index] : {std::pair{1, 17}, std::pair{0, 18}}) {
        TransactionRequest response =
            Response(static_cast<int16_t>(slot), static_cast<int16_t>(index), "00 07");
        EXPECT_FALSE(ReadTransactionResponse(context, response, false, element, retry));
    }
    EXPECT_EQ(element->DeviceValue, Variant::Long(1));
    EXPECT_EQ(element->StatusFlags(), sfRuntime);
    EXPECT_TRUE(model->Announced.empty());
}

TEST_F(DPV1ResponseTest, ShortReadDataKeepTheValuesAndGiveTheLengthError) {
    struct Case {
        int32_t valueType;
        int32_t length;
        const char* data;
    };
    const Case cases[] = {
        {vtByteArray, 3, "01 02"},
        {vtUnsigned8, 1, ""},
        {vtUnsigned16, 2, "01"},
        {vtUnsigned24, 3, "01 02"},
        {vtInteger16, 2, "01"},
        {vtInteger24, 3, "01 02"},
        {vtInteger32, 4, "01 02 03"},
        {vtFloat, 4, "3F C0 00"},
        {vtBoolean, 1, ""},
        {vtDate, 8, "00 00 00 00 00 00 00"},
        {vtTimeOfDay, 8, "00"},
        {vtString, 4, "41 42 43"},
        {vtUnsigned32, 4, "01 02 03"},
        // bytes that are no value: month 13
        {vtDate, 8, "00 00 | 00 | 00 | 21 | 0D | 18 | 00"},
        // types that are never decoded count as not decodable
        {vtDouble, 8, "00 00 00 00 00 00 00 00"},
    };
    int16_t index = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.valueType << " " << c.data);
        auto element = Add("PHYS/P" + std::to_string(index), c.valueType, c.length, 0, index, 0);
        ++index;
        element->DeviceValue = Variant::String("device");
        element->PersistentValue = Variant::String("persistent");
        element->TransientValue = Variant::String("transient");
        element->StatusFlags(sfRuntime | tecAccessDenied | sfLocked);
        ASSERT_TRUE(Read(element, c.data));
        EXPECT_EQ(element->DeviceValue, Variant::String("device"));
        EXPECT_EQ(element->PersistentValue, Variant::String("persistent"));
        EXPECT_EQ(element->TransientValue, Variant::String("transient"));
        EXPECT_EQ(element->StatusFlags(), sfLocked | tecLengthOrType);
    }
}

TEST_F(DPV1ResponseTest, TheDevicesNoValueFloatKeepsTheDeviceValueButCountsAsRead) {
    for (const char* data : {"7F FF FF FF", "FF FF FF FF"}) {
        SCOPED_TRACE(data);
        auto element = Add(std::string("TRANS/1/FlowVarAr/F") + data, vtFloat, 4, 4, 20, 0);
        element->DeviceValue = Variant::Single(2.5f);
        element->PersistentValue = Variant::Single(7.0f);
        element->TransientValue = Variant::Single(9.0f);
        ASSERT_TRUE(Read(element, data));
        EXPECT_EQ(element->DeviceValue, Variant::Single(2.5f));
        EXPECT_TRUE(element->PersistentValue.IsEmpty());
        EXPECT_EQ(element->TransientValue, Variant::Single(2.5f));
        EXPECT_EQ(element->StatusFlags() & sfTransErrorMask, 0);
    }
}

TEST_F(DPV1ResponseTest, AnEditedValueIsKeptExceptDuringAnUpload) {
    struct Case {
        int32_t flags;
        int32_t transferState;
        bool takesDeviceValue;
    };
    const Case cases[] = {{0, platform::runtime::tsIdle, true},
                          {sfMarkedWrite, platform::runtime::tsIdle, false},
                          {sfMarkedWrite, platform::runtime::tsDownload, false},
                          {sfMarkedWrite, platform::runtime::tsUpload, true}};
    int16_t index = 60;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.flags << " " << c.transferState);
        auto element = Add("PHYS/E" + std::to_string(index), vtUnsigned16, 2, 0, index, 0);
        ++index;
        element->TransientValue = Variant::Long(5);
        element->PersistentValue = Variant::Long(4);
        element->StatusFlags(c.flags);
        context.OnlineParameter().TransferState(c.transferState);
        ASSERT_TRUE(Read(element, "00 07"));
        EXPECT_EQ(element->DeviceValue, Variant::Long(7));
        EXPECT_TRUE(element->PersistentValue.IsEmpty());
        EXPECT_EQ(element->TransientValue, c.takesDeviceValue ? Variant::Long(7) : Variant::Long(5));
        EXPECT_EQ(element->StatusFlags(), c.flags); // a read leaves the edit mark
    }
}

TEST_F(DPV1ResponseTest, AWriteResponseClearsTheEditMarkAndDecodesNothing) {
    auto element = Add("PHYS/E", vtUnsigned16, 2, 0, 30, 0);
    element->DeviceValue = Variant::Long(1);
    element->TransientValue = Variant::Long(2);
    element->StatusFlags(sfMarkedWrite | sfRuntime | sfChanged);
    TransactionRequest response = Response(0, 30, "00 09");
    ASSERT_TRUE(ReadTransactionResponse(context, response, true, element, retry));
    EXPECT_EQ(element->StatusFlags(), sfChanged);
    EXPECT_EQ(element->DeviceValue, Variant::Long(1));
    EXPECT_EQ(element->TransientValue, Variant::Long(2));
}

// Every Error_Code_1 the device model names, with the transaction error code it must give.
TEST_F(DPV1ResponseTest, EveryDPV1ErrorCodeGivesItsTransactionErrorCodeAndText) {
    struct Case {
        uint8_t code;
        int32_t transactionError;
    };
    const Case cases[] = {
        {0x00, 0},        {0xA0, 0x900000}, {0xA1, 0x900000}, {0xA2, 0x900000}, {0xA8, 0x900000},
        {0xA9, 0x900000}, {0xB0, 0x800000}, {0xB2, 0x800000}, {0xB1, 0x500000}, {0xB3, 0x500000},
        {0xB4, 0x400000}, {0xB7, 0x400000}, {0xB8, 0x400000}, {0xB9, 0x400000}, {0xB5, 0x600000},
        {0xC0, 0x600000}, {0xC1, 0x600000}, {0xB6, 0x300000}, {0xC2, 0x200000}, {0xC3, 0xA00000},
        {0x01, 0xF00000}, {0xAA, 0xF00000}, {0xFF, 0xF00000},
    };
    int16_t index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << int(c.code));
        auto element = Add("PHYS/C" + std::to_string(index), vtUnsigned16, 2, 0, index, 0);
        ++index;
        element->CmdErrList = "182:own access denied";
        element->CmdErr = "stale";
        element->StatusFlags(sfLocked | sfRuntime | tecDeviceFailure);
        retry.BusyRetryCount = MaxBusyRetries; // a busy answer is then taken, not repeated
        const std::string errorData = "80 00 00";
        TransactionRequest response = Response(0, element->index, "", errorData);
        response.ErrorData[1] = c.code;
        ASSERT_TRUE(ReadTransactionResponse(context, response, false, element, retry));
        // Empty data do not decode; that is a length error only when the device reported none.
        const int32_t expected = c.transactionError != 0 ? c.transactionError : tecLengthOrType;
        EXPECT_EQ(element->StatusFlags(), sfLocked | expected);
        std::string text;
        if (c.code == 0xB6) {
            text = "own access denied";
        } else if (c.transactionError != 0) {
            text = tag->GetStrCommandErrorFromIndex(c.code);
        }
        EXPECT_EQ(element->CmdErr, text);
        EXPECT_EQ(retry.BusyRetryCount, 0);
    }
}

TEST_F(DPV1ResponseTest, AnErrorResponseReachesEveryRecordMember) {
    AddSimulate();
    quality->DeviceValue = Variant::Byte(3);
    for (const bool ownList : {true, false}) {
        SCOPED_TRACE(ownList);
        simulate->CmdErrList = ownList ? "182:record access denied" : "";
        model->Announced.clear();
        ASSERT_TRUE(Read(simulate, "", "80 /* Error_Decode DPV1 */ | B6 /* access denied */ | 00"));
        const std::string text = ownList ? "record access denied" : "general access denied";
        for (const auto& e : {simulate, quality, limit, value, enabled}) {
            EXPECT_EQ(e->StatusFlags() & sfTransErrorMask, tecAccessDenied) << e->Name;
            EXPECT_EQ(e->CmdErr, text) << e->Name;
        }
        EXPECT_EQ(quality->DeviceValue, Variant::Byte(3));
        EXPECT_EQ(model->Announced.size(), 5U);
    }
}

TEST_F(DPV1ResponseTest, ASuccessWithoutErrorBytesClearsTheOldErrorAndText) {
    auto element = Add("PHYS/ST_REV", vtUnsigned16, 2, 0, 17, 0);
    ASSERT_TRUE(Read(element, "", "80 B0 00"));
    EXPECT_EQ(element->StatusFlags(), tecInvalidAddress);
    EXPECT_EQ(element->CmdErr, "general invalid index");
    element->SetStatusFlag(sfRuntime);
    ASSERT_TRUE(Read(element, "00 07"));
    EXPECT_EQ(element->StatusFlags(), 0);
    EXPECT_EQ(element->CmdErr, "");
    EXPECT_EQ(element->DeviceValue, Variant::Long(7));
}

// A run of busy answers is repeated six times; the seventh is taken as the result.
TEST_F(DPV1ResponseTest, BusyAnswersAreRepeatedSixTimesThenTaken) {
    auto element = Add("PHYS/ST_REV", vtUnsigned16, 2, 0, 17, 0);
    for (int answer = 1; answer <= 7; ++answer) {
        SCOPED_TRACE(answer);
        ASSERT_TRUE(Read(element, "", "80 C2 00"));
        EXPECT_EQ(element->StatusFlags() & sfTransErrorMask, tecResourceBusy); // shown until the next answer
        EXPECT_EQ(element->CmdErr, "general busy");
        EXPECT_EQ(context.CommManager().RetryRequests(), std::min(answer, MaxBusyRetries));
        EXPECT_EQ(retry.BusyRetryCount, answer <= MaxBusyRetries ? answer : 0);
    }
}

// Every transaction gets all its repeats: a taken answer of any kind ends the run.
TEST_F(DPV1ResponseTest, EveryTakenAnswerRestartsTheBusyCount) {
    auto element = Add("PHYS/ST_REV", vtUnsigned16, 2, 0, 17, 0);
    for (const char* ending : {"", "80 B6 00", "80 C3 00", "80 FF 00"}) {
        SCOPED_TRACE(ending);
        for (int answer = 0; answer < 3; ++answer) {
            ASSERT_TRUE(Read(element, "", "80 C2 00"));
        }
        EXPECT_EQ(retry.BusyRetryCount, 3);
        ASSERT_TRUE(Read(element, "00 01", ending));
        EXPECT_EQ(retry.BusyRetryCount, 0);
    }
    while (context.CommManager().TakeRetryRequest()) {
    }
    for (int answer = 0; answer < MaxBusyRetries; ++answer) {
        ASSERT_TRUE(Read(element, "", "80 C2 00"));
    }
    EXPECT_EQ(context.CommManager().RetryRequests(), MaxBusyRetries);
}

TEST_F(DPV1ResponseTest, ASuccessfulWriteOfAnUploadedElementIsReadBack) {
    struct Case {
        const char* name;
        int32_t mode;
        const char* errorData;
        bool readBack;
        bool retried;
    };
    const Case cases[] = {
        {"uploaded and downloaded", emUpload | emDownload, "", true, false},
        {"downloaded only", emDownload, "", false, false},
        {"zero error bytes", emUpload, "00 00 00", true, false},
        {"four zero bytes", emUpload, "00 00 00 00", false, false},
        {"access denied", emUpload | emDownload, "80 B6 00", false, false},
        {"busy is repeated instead", emUpload | emDownload, "80 C2 00", false, true},
    };
    int16_t index = 70;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto element = Add("PHYS/W" + std::to_string(index), vtUnsigned16, 2, 0, index, 0);
        ++index;
        element->ElementMode = c.mode;
        ASSERT_TRUE(Written(element, c.errorData));
        const auto queued = context.CommManager().TakeQueuedRequests();
        ASSERT_EQ(queued.size(), c.readBack ? 1U : 0U);
        if (c.readBack) {
            EXPECT_EQ(queued[0].element, element);
            EXPECT_EQ(queued[0].priority, 0);
            EXPECT_TRUE(queued[0].bRead);
            EXPECT_EQ(queued[0].flags, 0);
        }
        EXPECT_EQ(context.CommManager().TakeRetryRequest(), c.retried);
    }
    // A read is never followed by a read back.
    auto element = Add("PHYS/R", vtUnsigned16, 2, 0, 90, 0);
    element->ElementMode = emUpload | emDownload;
    ASSERT_TRUE(Read(element, "00 01"));
    EXPECT_TRUE(context.CommManager().QueuedRequests().empty());
}

} // namespace
