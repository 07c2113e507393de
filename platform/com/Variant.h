// Variant: the COM variant value with the classic VB conversion, text-form and comparison rules.
#pragma once

#include <concepts>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace platform::com {

// The kinds a Variant can hold; each value is its VarType number, so VarTypeCode() needs no table.
enum class VarType : int32_t {
    Empty = 0,
    Null = 1,
    Integer = 2,
    Long = 3,
    Single = 4,
    Double = 5,
    Date = 7,
    String = 8,
    Object = 9,
    Boolean = 11,
    Decimal = 14,
    Byte = 17,
    ByteArray = 8192 + 17,
    Array = 8192 + 12,
};

// The base of everything a Variant can reference. ClassName is what TypeName reports for it.
class Object {
public:
    virtual ~Object() = default;
    virtual std::string ClassName() const { return "Object"; }
};

// An exact decimal number: Mantissa() / 10^Scale() with |mantissa| < 2^96 and scale 0..28, the range
// and precision of the COM 96-bit decimal. The mantissa lives in a signed 128-bit integer, which keeps
// the arithmetic plain; every way of making one checks the 96-bit bound, so no value outside the COM
// range can exist. The scale is kept (1.50 stays 1.50), so ToString() round-trips exactly.
class DecimalValue {
public:
    using Int128 = __int128;

    DecimalValue() = default;
    // Overflow (error 6) when |mantissa| >= 2^96 or the scale is outside 0..28.
    DecimalValue(Int128 mantissa, int scale);

    static DecimalValue FromInt64(int64_t value);
    // Takes the double's 15 significant digits, as the COM conversion does; Overflow when not finite
    // or out of range.
    static DecimalValue FromDouble(double value);
    // Exact reading of "[blanks][sign]digits[sep digits][E[sign]digits][blanks]"; digits beyond scale 28
    // are rounded half to even. nullopt when the text is not such a number, Overflow when it is too large.
    static std::optional<DecimalValue> Parse(std::string_view text, char decimalSeparator = '.');

    Int128 Mantissa() const noexcept { return m_Mantissa; }
    int Scale() const noexcept { return m_Scale; }
    bool IsZero() const noexcept { return m_Mantissa == 0; }

    double ToDouble() const;
    // The integer nearest to the value, halves to even.
    Int128 RoundToInteger() const;
    // All digits of the scale ("1.50", "-0.001"); Parse(ToString()) gives the same mantissa and scale.
    std::string ToString(char decimalSeparator = '.') const;
    // The value without trailing zeros of the fraction ("1.5"), the form CStr prints.
    std::string ToValueString(char decimalSeparator = '.') const;

    // Numeric order regardless of scale: -1, 0 or 1.
    int Compare(const DecimalValue& other) const;
    bool operator==(const DecimalValue& other) const { return Compare(other) == 0; }

private:
    Int128 m_Mantissa = 0;
    int m_Scale = 0;
};

// A value type holding one of the VarType kinds. Copies are cheap for scalars; arrays share their
// elements until one copy is changed (copy on write), so a copy never sees another copy's change.
//
// Equality: operator== is the strict identity comparison (same kind and same value, arrays with the
// same bounds and equal elements, objects by identity), meant for tests and containers. The VB rules
// (numbers by value across kinds, numeric texts as numbers, Null propagating) are VbEqual/VbCompare.
class Variant {
public:
    Variant() noexcept = default;

    // Convenience constructors whose kind follows the C++ type: texts are String, bool is Boolean,
    // int16_t Integer, int32_t (and so a plain int literal) Long, float Single, double Double,
    // uint8_t Byte. Bool is matched exactly so that a pointer never turns into a Boolean.
    Variant(const char* text);
    Variant(std::string text);
    Variant(std::string_view text);
    template <std::same_as<bool> T>
    Variant(T value) : m_Type(VarType::Boolean), m_Value(static_cast<bool>(value)) {}
    Variant(int16_t value) noexcept : m_Type(VarType::Integer), m_Value(value) {}
    Variant(int32_t value) noexcept : m_Type(VarType::Long), m_Value(value) {}
    Variant(float value) noexcept : m_Type(VarType::Single), m_Value(value) {}
    Variant(double value) noexcept : m_Type(VarType::Double), m_Value(value) {}
    Variant(uint8_t value) noexcept : m_Type(VarType::Byte), m_Value(value) {}
    Variant(const DecimalValue& value) noexcept : m_Type(VarType::Decimal), m_Value(value) {}
    template <class T>
    requires std::derived_from<T, com::Object> Variant(std::shared_ptr<T> object)
        : m_Type(VarType::Object), m_Value(std::shared_ptr<com::Object>(std::move(object))) {}

    // Factories that name the kind explicitly.
    static Variant Null() noexcept;
    static Variant Integer(int16_t value) noexcept { return Variant(value); }
    static Variant Long(int32_t value) noexcept { return Variant(value); }
    static Variant Single(float value) noexcept { return Variant(value); }
    static Variant Double(double value) noexcept { return Variant(value); }
    // Days since 1899-12-30; the fraction is the time of day.
    static Variant Date(double serial) noexcept;
    static Variant String(std::string text) { return Variant(std::move(text)); }
    static Variant Boolean(bool value) noexcept { return Variant(value); }
    static Variant Byte(uint8_t value) noexcept { return Variant(value); }
    static Variant Decimal(const DecimalValue& value) noexcept { return Variant(value); }
    static Variant ByteArray(std::vector<uint8_t> bytes, int32_t lowerBound = 0);
    static Variant Array(std::vector<Variant> elements, int32_t lowerBound = 0);
    // A null pointer is the object reference Nothing (TypeName "Nothing").
    static Variant Object(std::shared_ptr<com::Object> object) noexcept;

    VarType Type() const noexcept { return m_Type; }
    int32_t VarTypeCode() const noexcept { return static_cast<int32_t>(m_Type); }
    bool IsEmpty() const noexcept { return m_Type == VarType::Empty; }
    bool IsNull() const noexcept { return m_Type == VarType::Null; }
    bool IsArray() const noexcept { return m_Type == VarType::Array || m_Type == VarType::ByteArray; }
    bool IsObject() const noexcept { return m_Type == VarType::Object; }
    // Integer, Long, Single, Double, Decimal, Byte (the kinds arithmetic takes as numbers; Boolean and
    // Date are not counted).
    bool IsNumber() const noexcept;

    // The VB TypeName: "Empty", "Null", "Integer", ..., "Byte()", "Variant()", the object's ClassName,
    // or "Nothing" for a null object reference.
    std::string TypeName() const;

    // Raw access: each throws Type mismatch (13) when the kind differs; no conversion happens.
    int16_t AsInteger() const;
    int32_t AsLong() const;
    float AsSingle() const;
    double AsDouble() const;
    double AsDate() const;
    const std::string& AsString() const;
    bool AsBoolean() const;
    uint8_t AsByte() const;
    const DecimalValue& AsDecimal() const;
    const std::shared_ptr<com::Object>& AsObject() const;
    const std::vector<uint8_t>& AsBytes() const;
    const std::vector<Variant>& AsElements() const;

    // Arrays (byte arrays and arrays of variants): Type mismatch (13) when this is no array.
    // UBound is LBound - 1 for an array without elements.
    int32_t LBound() const;
    int32_t UBound() const;
    int32_t ElementCount() const;
    // Subscript out of range (9) outside LBound..UBound. Elements of a byte array come back as Byte.
    Variant Element(int32_t index) const;
    // A byte array takes CByte of the value (so Overflow or Type mismatch can come from it).
    void SetElement(int32_t index, Variant value);
    // True for an array of variants whose elements are all Empty (also when it has none); false for
    // byte arrays and for everything that is not an array.
    bool AllElementsEmpty() const;

    bool operator==(const Variant& other) const;

private:
    struct ByteArrayData;
    struct ArrayData;
    using Storage = std::variant<std::monostate, int16_t, int32_t, float, double, std::string, bool, uint8_t,
                                 DecimalValue, std::shared_ptr<com::Object>, std::shared_ptr<ByteArrayData>,
                                 std::shared_ptr<ArrayData>>;

    Variant(VarType type, Storage value) noexcept;
    void ThrowIfNotArray() const;

    VarType m_Type = VarType::Empty;
    Storage m_Value;
};

// ---- Conversions with VB semantics ------------------------------------------------------------------
// Integer conversions round halves to even (CInt(2.5) = 2, CInt(3.5) = 4). Errors: Overflow (6) out of
// range, Type mismatch (13) for texts that are no number, objects and arrays, Invalid use of Null (94)
// for Null. Empty converts to 0, "" and False. Booleans are -1 (True) and 0 as numbers. Texts are read
// with the user decimal separator (no thousands separators), may carry blanks around the number, and
// "True"/"False" (any case) as well as "&H.."/"&O.." (CInt/CLng/CByte take the hex form as 16/32-bit
// two's complement: CInt("&HFFFF") = -1) are understood. The numeric ones return the native type;
// CDate and CDec return a Variant of their kind because that is how callers keep them in variants.
int16_t CInt(const Variant& value);
int32_t CLng(const Variant& value);
uint8_t CByte(const Variant& value);
float CSng(const Variant& value);
double CDbl(const Variant& value);
bool CBool(const Variant& value);
// Numbers in their general text form (Single 7, Double 15 significant digits, user decimal
// separator), Booleans "True"/"False", dates "yyyy-mm-dd hh:mm:ss" (see CDate), Empty "".
std::string CStr(const Variant& value);
// Numbers are taken as day serials; texts in the invariant ISO form "yyyy-mm-dd", "yyyy-mm-dd hh:mm:ss"
// or "hh:mm:ss" (the invariant locale's short date is ISO). The general date text prints only the date
// when the time is midnight and only the time when the date is 1899-12-30.
Variant CDate(const Variant& value);
Variant CDec(const Variant& value);

// True for numbers, Booleans, Empty and texts that CDbl reads (blanks around allowed, "&H10" too);
// False for "", ".", Null, dates, objects and arrays.
bool IsNumeric(const Variant& value);

// Locale-independent reading of the leading number of a text: leading blanks, tabs and line feeds,
// a sign, digits with one ".", an exponent E/e/D/d with sign; stops at the first other character.
// Blanks between digits are skipped ("1 2" is 12), as VB does. "&H" and "&O" read hex and octal
// (16-bit when it fits, so "&HFFFF" is -1; a trailing "&" asks for 32 bits: "&HFFFF&" is 65535).
// A text without a number gives 0; a number beyond the Double range (or hex beyond 32 bits) raises
// Overflow (6).
double Val(std::string_view text);

// The number with a leading blank when not negative and without a leading zero (" .5", "-.5"),
// always with "." as separator. Non-numeric values go through CDbl first (Null gives error 94).
std::string Str(const Variant& value);
std::string Str(double value);

// VB Format for number formats: digit placeholders "0" and "#", one ".", exponent "E+"/"E-"/"e+"/"e-"
// with the exponent digits given by its zeros, literal text in double quotes or after a backslash,
// and up to three sections "positive;negative;zero". Rounding is half away from zero on the decimal
// digits. The separator printed for "." is the user decimal separator. An empty format gives CStr;
// a text that is no number is returned as it is; Null and Empty format as "" and as 0.
std::string Format(const Variant& value, std::string_view format);

// The process-wide user-locale decimal separator, default '.'. CStr, CDbl & co. of texts, IsNumeric
// and Format consult it; Str, Val and the storage text forms never do.
void SetUserDecimalSeparator(char separator);
char UserDecimalSeparator();

// ---- Comparison with VB semantics -----------------------------------------------------------------
// -1, 0 or 1; nullopt when either side is Null. Numbers (and Booleans, Dates) compare by value across
// kinds; a number and a numeric text compare as numbers; a number is less than a text that is no
// number; two texts compare by their bytes; Empty is 0 against a number and "" against a text.
// Objects and arrays raise Type mismatch (13).
std::optional<int> VbCompare(const Variant& a, const Variant& b);
std::optional<bool> VbEqual(const Variant& a, const Variant& b);

// ---- Exact text forms for storage -------------------------------------------------------------------
// An invariant text from which FromStorageText(value.Type(), text) rebuilds the same value: the
// shortest round-trip digits for Single, Double and Date, all digits of the scale for Decimal,
// "True"/"False" for Boolean, the text itself for String, "" for Empty and Null. Arrays and objects
// raise Type mismatch (13), as does a text that is not of the kind asked for.
std::string ToStorageText(const Variant& value);
Variant FromStorageText(VarType type, std::string_view text);

// ---- Dates -----------------------------------------------------------------------------------------
struct DateParts {
    int year = 1899;
    int month = 12;
    int day = 30;
    int hour = 0;
    int minute = 0;
    int second = 0;
};
// Day serial of a calendar date and time (proleptic Gregorian); Invalid procedure call (5) for a date
// outside 100-01-01..9999-12-31 or a field out of its range.
double MakeDate(const DateParts& parts);
// The nearest whole second of a day serial.
DateParts SplitDate(double serial);

// Lets GoogleTest print variants in failure messages.
void PrintTo(const Variant& value, std::ostream* os);

} // namespace platform::com
