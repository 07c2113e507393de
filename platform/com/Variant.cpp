#include "platform/com/Variant.h"

#include "platform/com/ComError.h"
#include "platform/com/VbFormat.h"

#include <atomic>
#include <cmath>
#include <limits>
#include <ostream>

namespace platform::com {

struct Variant::ByteArrayData {
    std::vector<uint8_t> bytes;
    int32_t lowerBound = 0;
};

struct Variant::ArrayData {
    std::vector<Variant> elements;
    int32_t lowerBound = 0;
};

namespace {

std::atomic<char> g_DecimalSeparator{'.'};

// Halves go to the even neighbour; exact for every double because floor and the difference are exact.
double RoundHalfEven(double value) {
    const double lower = std::floor(value);
    const double diff = value - lower;
    if (diff > 0.5) {
        return lower + 1.0;
    }
    if (diff < 0.5) {
        return lower;
    }
    return std::fmod(lower, 2.0) == 0.0 ? lower : lower + 1.0;
}

// The value of a text for the numeric conversions; "True"/"False" count as -1/0 there.
double TextToDouble(const std::string& text) {
    if (auto number = detail::ParseNumericText(text, UserDecimalSeparator())) {
        return *number;
    }
    const auto trimmed = detail::TrimBlanks(text);
    if (detail::EqualsNoCase(trimmed, "True")) {
        return -1.0;
    }
    if (detail::EqualsNoCase(trimmed, "False")) {
        return 0.0;
    }
    throw ComError::TypeMismatch();
}

// The rounded integral value of anything an integer conversion accepts, before its range check.
// Decimals are rounded exactly; everything else goes through double, which holds every Long exactly.
template <class Int> Int ToIntegral(const Variant& value) {
    constexpr auto lo = static_cast<double>(std::numeric_limits<Int>::min());
    constexpr auto hi = static_cast<double>(std::numeric_limits<Int>::max());
    double number = 0.0;
    switch (value.Type()) {
    case VarType::Empty:
        return 0;
    case VarType::Null:
        throw ComError::InvalidUseOfNull();
    case VarType::Decimal: {
        const auto rounded = value.AsDecimal().RoundToInteger();
        if (rounded < static_cast<DecimalValue::Int128>(std::numeric_limits<Int>::min()) ||
            rounded > static_cast<DecimalValue::Int128>(std::numeric_limits<Int>::max())) {
            throw ComError::Overflow();
        }
        return static_cast<Int>(rounded);
    }
    case VarType::String: {
        if (auto radix = detail::ParseRadixText(value.AsString())) {
            number = *radix;
        } else {
            number = TextToDouble(value.AsString());
        }
        break;
    }
    default:
        number = CDbl(value);
        break;
    }
    if (std::isnan(number)) {
        throw ComError::Overflow();
    }
    const double rounded = RoundHalfEven(number);
    if (rounded < lo || rounded > hi) {
        throw ComError::Overflow();
    }
    return static_cast<Int>(rounded);
}

bool IsNumericKind(VarType type) {
    switch (type) {
    case VarType::Empty:
    case VarType::Integer:
    case VarType::Long:
    case VarType::Single:
    case VarType::Double:
    case VarType::Date:
    case VarType::Boolean:
    case VarType::Decimal:
    case VarType::Byte:
        return true;
    default:
        return false;
    }
}

bool IsIntegralKind(VarType type) {
    return type == VarType::Empty || type == VarType::Integer || type == VarType::Long ||
           type == VarType::Boolean || type == VarType::Byte;
}

int Sign(double difference) {
    return difference < 0 ? -1 : (difference > 0 ? 1 : 0);
}

// Both sides numeric kinds: exact when a Decimal meets a Decimal or an integral kind.
int CompareNumbers(const Variant& a, const Variant& b) {
    const bool aDec = a.Type() == VarType::Decimal;
    const bool bDec = b.Type() == VarType::Decimal;
    if ((aDec || bDec) && (aDec || IsIntegralKind(a.Type())) && (bDec || IsIntegralKind(b.Type()))) {
        const auto left = aDec ? a.AsDecimal() : DecimalValue::FromInt64(CLng(a));
        const auto right = bDec ? b.AsDecimal() : DecimalValue::FromInt64(CLng(b));
        return left.Compare(right);
    }
    const double x = CDbl(a);
    const double y = CDbl(b);
    return x < y ? -1 : (x > y ? 1 : 0);
}

} // namespace

// ---- Variant ----------------------------------------------------------------------------------------

Variant::Variant(const char* text) : m_Type(VarType::String), m_Value(std::string(text ? text : "")) {}
Variant::Variant(std::string text) : m_Type(VarType::String), m_Value(std::move(text)) {}
Variant::Variant(std::string_view text) : m_Type(VarType::String), m_Value(std::string(text)) {}
Variant::Variant(VarType type, Storage value) noexcept : m_Type(type), m_Value(std::move(value)) {}

Variant Variant::Null() noexcept {
    return Variant(VarType::Null, std::monostate{});
}
Variant Variant::Date(double serial) noexcept {
    return Variant(VarType::Date, serial);
}

Variant Variant::ByteArray(std::vector<uint8_t> bytes, int32_t lowerBound) {
    auto data = std::make_shared<ByteArrayData>();
    data->bytes = std::move(bytes);
    data->lowerBound = lowerBound;
    return Variant(VarType::ByteArray, std::move(data));
}

Variant Variant::Array(std::vector<Variant> elements, int32_t lowerBound) {
    auto data = std::make_shared<ArrayData>();
    data->elements = std::move(elements);
    data->lowerBound = lowerBound;
    return Variant(VarType::Array, std::move(data));
}

Variant Variant::Object(std::shared_ptr<com::Object> object) noexcept {
    return Variant(VarType::Object, std::move(object));
}

bool Variant::IsNumber() const noexcept {
    switch (m_Type) {
    case VarType::Integer:
    case VarType::Long:
    case VarType::Single:
    case VarType::Double:
    case VarType::Decimal:
    case VarType::Byte:
        return true;
    default:
        return false;
    }
}

std::string Variant::TypeName() const {
    switch (m_Type) {
    case VarType::Empty:
        return "Empty";
    case VarType::Null:
        return "Null";
    case VarType::Integer:
        return "Integer";
    case VarType::Long:
        return "Long";
    case VarType::Single:
        return "Single";
    case VarType::Double:
        return "Double";
    case VarType::Date:
        return "Date";
    case VarType::String:
        return "String";
    case VarType::Boolean:
        return "Boolean";
    case VarType::Decimal:
        return "Decimal";
    case VarType::Byte:
        return "Byte";
    case VarType::ByteArray:
        return "Byte()";
    case VarType::Array:
        return "Variant()";
    case VarType::Object: {
        const auto& object = std::get<std::shared_ptr<com::Object>>(m_Value);
        return object ? object->ClassName() : "Nothing";
    }
    }
    return "Unknown";
}

namespace {
template <class T, class S> const T& Get(const S& storage, VarType actual, VarType wanted) {
    if (actual != wanted) {
        throw ComError::TypeMismatch();
    }
    return std::get<T>(storage);
}
} // namespace

int16_t Variant::AsInteger() const {
    return Get<int16_t>(m_Value, m_Type, VarType::Integer);
}
int32_t Variant::AsLong() const {
    return Get<int32_t>(m_Value, m_Type, VarType::Long);
}
float Variant::AsSingle() const {
    return Get<float>(m_Value, m_Type, VarType::Single);
}
double Variant::AsDouble() const {
    return Get<double>(m_Value, m_Type, VarType::Double);
}
double Variant::AsDate() const {
    return Get<double>(m_Value, m_Type, VarType::Date);
}
const std::string& Variant::AsString() const {
    return Get<std::string>(m_Value, m_Type, VarType::String);
}
bool Variant::AsBoolean() const {
    return Get<bool>(m_Value, m_Type, VarType::Boolean);
}
uint8_t Variant::AsByte() const {
    return Get<uint8_t>(m_Value, m_Type, VarType::Byte);
}
const DecimalValue& Variant::AsDecimal() const {
    return Get<DecimalValue>(m_Value, m_Type, VarType::Decimal);
}
const std::shared_ptr<com::Object>& Variant::AsObject() const {
    return Get<std::shared_ptr<com::Object>>(m_Value, m_Type, VarType::Object);
}
const std::vector<uint8_t>& Variant::AsBytes() const {
    return Get<std::shared_ptr<ByteArrayData>>(m_Value, m_Type, VarType::ByteArray)->bytes;
}
const std::vector<Variant>& Variant::AsElements() const {
    return Get<std::shared_ptr<ArrayData>>(m_Value, m_Type, VarType::Array)->elements;
}

void Variant::ThrowIfNotArray() const {
    if (!IsArray()) {
        throw ComError::TypeMismatch();
    }
}

int32_t Variant::LBound() const {
    ThrowIfNotArray();
    if (m_Type == VarType::ByteArray) {
        return std::get<std::shared_ptr<ByteArrayData>>(m_Value)->lowerBound;
    }
    return std::get<std::shared_ptr<ArrayData>>(m_Value)->lowerBound;
}

int32_t Variant::ElementCount() const {
    ThrowIfNotArray();
    if (m_Type == VarType::ByteArray) {
        return static_cast<int32_t>(std::get<std::shared_ptr<ByteArrayData>>(m_Value)->bytes.size());
    }
    return static_cast<int32_t>(std::get<std::shared_ptr<ArrayData>>(m_Value)->elements.size());
}

int32_t Variant::UBound() const {
    // In 64 bits: a lower bound near the Long limit must not wrap.
    const int64_t upper = int64_t{LBound()} + ElementCount() - 1;
    if (upper > std::numeric_limits<int32_t>::max()) {
        throw ComError::Overflow();
    }
    return static_cast<int32_t>(upper);
}

Variant Variant::Element(int32_t index) const {
    const int64_t offset = int64_t{index} - LBound();
    if (offset < 0 || offset >= ElementCount()) {
        throw ComError::SubscriptOutOfRange();
    }
    if (m_Type == VarType::ByteArray) {
        return Variant::Byte(std::get<std::shared_ptr<ByteArrayData>>(m_Value)->bytes[offset]);
    }
    return std::get<std::shared_ptr<ArrayData>>(m_Value)->elements[offset];
}

void Variant::SetElement(int32_t index, Variant value) {
    const int64_t offset = int64_t{index} - LBound();
    if (offset < 0 || offset >= ElementCount()) {
        throw ComError::SubscriptOutOfRange();
    }
    // Copy on write: other Variants sharing the elements keep theirs.
    if (m_Type == VarType::ByteArray) {
        const uint8_t byte = CByte(value);
        auto& data = std::get<std::shared_ptr<ByteArrayData>>(m_Value);
        if (data.use_count() > 1) {
            data = std::make_shared<ByteArrayData>(*data);
        }
        data->bytes[offset] = byte;
        return;
    }
    auto& data = std::get<std::shared_ptr<ArrayData>>(m_Value);
    if (data.use_count() > 1) {
        data = std::make_shared<ArrayData>(*data);
    }
    data->elements[offset] = std::move(value);
}

bool Variant::AllElementsEmpty() const {
    if (m_Type != VarType::Array) {
        return false;
    }
    for (const auto& element : std::get<std::shared_ptr<ArrayData>>(m_Value)->elements) {
        if (!element.IsEmpty()) {
            return false;
        }
    }
    return true;
}

bool Variant::operator==(const Variant& other) const {
    if (m_Type != other.m_Type) {
        return false;
    }
    switch (m_Type) {
    case VarType::ByteArray: {
        const auto& a = *std::get<std::shared_ptr<ByteArrayData>>(m_Value);
        const auto& b = *std::get<std::shared_ptr<ByteArrayData>>(other.m_Value);
        return a.lowerBound == b.lowerBound && a.bytes == b.bytes;
    }
    case VarType::Array: {
        const auto& a = *std::get<std::shared_ptr<ArrayData>>(m_Value);
        const auto& b = *std::get<std::shared_ptr<ArrayData>>(other.m_Value);
        return a.lowerBound == b.lowerBound && a.elements == b.elements;
    }
    default:
        return m_Value == other.m_Value;
    }
}

// ---- Conversions ------------------------------------------------------------------------------------

void SetUserDecimalSeparator(char separator) {
    g_DecimalSeparator.store(separator);
}
char UserDecimalSeparator() {
    return g_DecimalSeparator.load();
}

int16_t CInt(const Variant& value) {
    return ToIntegral<int16_t>(value);
}
int32_t CLng(const Variant& value) {
    return ToIntegral<int32_t>(value);
}
uint8_t CByte(const Variant& value) {
    return ToIntegral<uint8_t>(value);
}

double CDbl(const Variant& value) {
    switch (value.Type()) {
    case VarType::Empty:
        return 0.0;
    case VarType::Null:
        throw ComError::InvalidUseOfNull();
    case VarType::Integer:
        return value.AsInteger();
    case VarType::Long:
        return value.AsLong();
    case VarType::Single:
        return value.AsSingle();
    case VarType::Double:
        return value.AsDouble();
    case VarType::Date:
        return value.AsDate();
    case VarType::Boolean:
        return value.AsBoolean() ? -1.0 : 0.0;
    case VarType::Byte:
        return value.AsByte();
    case VarType::Decimal:
        return value.AsDecimal().ToDouble();
    case VarType::String:
        return TextToDouble(value.AsString());
    default:
        throw ComError::TypeMismatch();
    }
}

float CSng(const Variant& value) {
    if (value.Type() == VarType::Single) {
        return value.AsSingle();
    }
    const double number = CDbl(value);
    // Checked before the cast: a double outside the float range makes the cast undefined.
    if (std::isfinite(number) && std::fabs(number) > std::numeric_limits<float>::max()) {
        throw ComError::Overflow();
    }
    return static_cast<float>(number);
}

bool CBool(const Variant& value) {
    switch (value.Type()) {
    case VarType::Boolean:
        return value.AsBoolean();
    case VarType::String: {
        const auto trimmed = detail::TrimBlanks(value.AsString());
        if (detail::EqualsNoCase(trimmed, "True")) {
            return true;
        }
        if (detail::EqualsNoCase(trimmed, "False")) {
            return false;
        }
        if (auto number = detail::ParseNumericText(trimmed, UserDecimalSeparator())) {
            return *number != 0.0;
        }
        throw ComError::TypeMismatch();
    }
    case VarType::Decimal:
        return !value.AsDecimal().IsZero();
    default:
        return CDbl(value) != 0.0;
    }
}

std::string CStr(const Variant& value) {
    const char separator = UserDecimalSeparator();
    switch (value.Type()) {
    case VarType::Empty:
        return {};
    case VarType::Null:
        throw ComError::InvalidUseOfNull();
    case VarType::String:
        return value.AsString();
    case VarType::Integer:
        return std::to_string(value.AsInteger());
    case VarType::Long:
        return std::to_string(value.AsLong());
    case VarType::Byte:
        return std::to_string(value.AsByte());
    case VarType::Boolean:
        return value.AsBoolean() ? "True" : "False";
    case VarType::Single:
        return detail::GeneralNumberText(value.AsSingle(), 7, separator);
    case VarType::Double:
        return detail::GeneralNumberText(value.AsDouble(), 15, separator);
    case VarType::Decimal:
        return value.AsDecimal().ToValueString(separator);
    case VarType::Date:
        return detail::GeneralDateText(value.AsDate());
    default:
        throw ComError::TypeMismatch();
    }
}

namespace {
// The range of the date kind, 100-01-01 00:00:00 to 9999-12-31 23:59:59, as open bounds: the day
// before the first (whose times run down to -657434.99...) and the day after the last.
constexpr double kBeforeFirstDate = -657435.0;
constexpr double kAfterLastDate = 2958466.0;
} // namespace

Variant CDate(const Variant& value) {
    switch (value.Type()) {
    case VarType::Date:
        return value;
    case VarType::Null:
        throw ComError::InvalidUseOfNull();
    case VarType::String: {
        if (auto serial = detail::ParseDateText(value.AsString())) {
            return Variant::Date(*serial);
        }
        throw ComError::TypeMismatch();
    }
    default: {
        const double serial = CDbl(value);
        if (!(serial > kBeforeFirstDate && serial < kAfterLastDate)) {
            throw ComError::Overflow();
        }
        return Variant::Date(serial);
    }
    }
}

Variant CDec(const Variant& value) {
    switch (value.Type()) {
    case VarType::Decimal:
        return value;
    case VarType::Null:
        throw ComError::InvalidUseOfNull();
    case VarType::Empty:
        return Variant::Decimal(DecimalValue());
    case VarType::Integer:
    case VarType::Long:
    case VarType::Byte:
    case VarType::Boolean:
        return Variant::Decimal(DecimalValue::FromInt64(CLng(value)));
    case VarType::Single: {
        // The Single's own 7 digits, not the binary expansion of its double.
        const auto text = detail::GeneralNumberText(value.AsSingle(), 7, '.');
        if (auto parsed = DecimalValue::Parse(text)) {
            return Variant::Decimal(*parsed);
        }
        throw ComError::Overflow();
    }
    case VarType::String: {
        if (auto parsed = DecimalValue::Parse(value.AsString(), UserDecimalSeparator())) {
            return Variant::Decimal(*parsed);
        }
        return Variant::Decimal(DecimalValue::FromDouble(CDbl(value)));
    }
    default:
        return Variant::Decimal(DecimalValue::FromDouble(CDbl(value)));
    }
}

bool IsNumeric(const Variant& value) {
    switch (value.Type()) {
    case VarType::Empty:
    case VarType::Integer:
    case VarType::Long:
    case VarType::Single:
    case VarType::Double:
    case VarType::Boolean:
    case VarType::Decimal:
    case VarType::Byte:
        return true;
    case VarType::String:
        return detail::ParseNumericText(value.AsString(), UserDecimalSeparator()).has_value();
    default:
        return false;
    }
}

std::string Str(double value) {
    return Str(Variant::Double(value));
}

std::string Str(const Variant& value) {
    std::string text;
    switch (value.Type()) {
    case VarType::Single:
        text = detail::GeneralNumberText(value.AsSingle(), 7, '.');
        break;
    case VarType::Decimal:
        text = value.AsDecimal().ToValueString('.');
        break;
    case VarType::Integer:
    case VarType::Long:
    case VarType::Byte:
    case VarType::Boolean:
        text = std::to_string(CLng(value));
        break;
    default:
        text = detail::GeneralNumberText(CDbl(value), 15, '.');
        break;
    }
    const bool negative = !text.empty() && text[0] == '-';
    const std::size_t digitsAt = negative ? 1 : 0;
    if (text.size() > digitsAt + 1 && text[digitsAt] == '0' && text[digitsAt + 1] == '.') {
        text.erase(digitsAt, 1);
    }
    return negative ? text : " " + text;
}

// ---- Comparison -------------------------------------------------------------------------------------

std::optional<int> VbCompare(const Variant& a, const Variant& b) {
    if (a.IsNull() || b.IsNull()) {
        return std::nullopt;
    }
    if (a.IsObject() || b.IsObject() || a.IsArray() || b.IsArray()) {
        throw ComError::TypeMismatch();
    }
    const bool aText = a.Type() == VarType::String;
    const bool bText = b.Type() == VarType::String;
    if (aText && bText) {
        return Sign(a.AsString().compare(b.AsString()));
    }
    if (aText || bText) {
        const Variant& text = aText ? a : b;
        const Variant& other = aText ? b : a;
        const int flip = aText ? -1 : 1; // results below are "other versus text"
        if (other.IsEmpty()) {
            return flip * Sign(std::string().compare(text.AsString()));
        }
        const auto number = detail::ParseNumericText(text.AsString(), UserDecimalSeparator());
        if (!number) {
            return flip * -1; // a number sorts before a text that is no number
        }
        return flip * CompareNumbers(other, Variant::Double(*number));
    }
    if (IsNumericKind(a.Type()) && IsNumericKind(b.Type())) {
        return CompareNumbers(a, b);
    }
    throw ComError::TypeMismatch();
}

std::optional<bool> VbEqual(const Variant& a, const Variant& b) {
    const auto order = VbCompare(a, b);
    if (!order) {
        return std::nullopt;
    }
    return *order == 0;
}

void PrintTo(const Variant& value, std::ostream* os) {
    *os << value.TypeName();
    if (value.IsArray()) {
        *os << "(" << value.LBound() << " To " << value.UBound() << ")";
        if (value.Type() == VarType::Array) {
            *os << " {";
            for (std::size_t i = 0; i < value.AsElements().size(); ++i) {
                *os << (i ? ", " : "");
                PrintTo(value.AsElements()[i], os);
            }
            *os << "}";
        }
        return;
    }
    if (!value.IsEmpty() && !value.IsNull() && !value.IsObject()) {
        *os << " " << ToStorageText(value);
    }
}

} // namespace platform::com
