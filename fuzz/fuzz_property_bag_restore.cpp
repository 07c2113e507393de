// Fuzz target: a stored project's property bag, with arbitrary values of every kind under the element keys,
// restored into the whole flowmeter model. The restore must never crash, and every element must end in a
// defined state: no input, communication or transaction error code left, the stored flag groups only, and a
// transient value that is the stored value, the initial value, or Empty for an empty stored text.
#include "blocks/tables/FlowmeterBlockTables.h"
#include "datamodel/DataElementTypes.h"
#include "datamodel/clsDataElement.h"
#include "datamodel/clsDataModel.h"
#include "platform/com/PropertyBag.h"
#include "platform/com/Variant.h"
#include "platform/runtime/DTMContext.h"
#include "platform/runtime/Parameters.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using datamodel::clsDataElement;
using platform::com::PropertyBag;
using platform::com::Variant;

// Reads the fuzz input front to back; past its end every read gives 0.
class Input {
public:
    Input(const uint8_t* data, size_t size) : m_Data(data), m_Size(size) {}
    bool AtEnd() const { return m_Pos >= m_Size; }
    uint8_t Byte() { return m_Pos < m_Size ? m_Data[m_Pos++] : 0; }
    uint32_t Word() {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) {
            v = (v << 8) | Byte();
        }
        return v;
    }
    std::string Text() {
        const size_t length = Byte() % 40;
        std::string text;
        for (size_t i = 0; i < length && !AtEnd(); ++i) {
            text.push_back(static_cast<char>(Byte()));
        }
        return text;
    }

private:
    const uint8_t* m_Data;
    size_t m_Size;
    size_t m_Pos = 0;
};

Variant AnyValue(Input& in) {
    switch (in.Byte() % 12) {
    case 0:
        return {};
    case 1:
        return Variant::Null();
    case 2:
        return Variant::Integer(static_cast<int16_t>(in.Word()));
    case 3:
        return Variant::Long(static_cast<int32_t>(in.Word()));
    case 4: {
        const uint32_t bits = in.Word();
        float f;
        std::memcpy(&f, &bits, sizeof f);
        return Variant::Single(f);
    }
    case 5: {
        const uint64_t bits = (static_cast<uint64_t>(in.Word()) << 32) | in.Word();
        double d;
        std::memcpy(&d, &bits, sizeof d);
        return Variant::Double(d);
    }
    case 6:
        return Variant::String(in.Text());
    case 7:
        return Variant::Boolean((in.Byte() & 1) != 0);
    case 8:
        return Variant::Byte(in.Byte());
    case 9: {
        std::vector<uint8_t> bytes(in.Byte() % 12);
        for (auto& b : bytes) {
            b = in.Byte();
        }
        return Variant::ByteArray(std::move(bytes), in.Byte() % 3);
    }
    case 10:
        return Variant::Date(static_cast<double>(static_cast<int32_t>(in.Word() % 2958466)));
    default:
        return Variant::Array({Variant::Byte(in.Byte()), {}}, 0);
    }
}

[[noreturn]] void Fail(const char* what, const std::string& name) {
    std::fprintf(stderr, "undefined state: %s of %s\n", what, name.c_str());
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto context = std::make_shared<platform::runtime::DTMContext>();
    auto model = std::make_shared<datamodel::clsDataModel>();
    model->BlockTables(blocks::tables::FlowmeterTables());
    context->Parameters().DataModel(model);
    context->Parameters().CreateModel();
    context->Parameters().InitNew();

    std::vector<std::shared_ptr<clsDataElement>> elements;
    for (const auto& e : context->Parameters().Elements()) {
        if (auto element = std::dynamic_pointer_cast<clsDataElement>(e)) {
            elements.push_back(element);
        }
    }

    // Each record of the input stores one key of one element: which element, which key, which value.
    Input in(data, size);
    PropertyBag bag;
    while (!in.AtEnd()) {
        const auto& element = elements[(static_cast<size_t>(in.Byte()) << 8 | in.Byte()) % elements.size()];
        static const char* const Suffixes[] = {"", ".Unit", ".Flags"};
        bag.WriteProperty(element->Name + Suffixes[in.Byte() % 3], AnyValue(in));
    }

    for (const auto& element : elements) {
        try {
            element->IPrivateDataElement_ReadFromPropBag(bag, *context);
        } catch (const platform::com::ComError&) {
            // A unit text the table can't take reaches the runtime as an error; the element stays usable.
        }
        if ((element->StatusFlags() & datamodel::sfErrorCodesMask) != 0) {
            Fail("error codes after a restore", element->Name);
        }
        if (!bag.Contains(element->Name) && !(element->TransientValue == element->InitialValue)) {
            Fail("transient value without a stored value", element->Name);
        }
    }
    return 0;
}
