#include "platform/runtime/Parameters.h"

#include "platform/com/ComError.h"
#include "platform/fdt/FdtChannelCollection.h"
#include "platform/runtime/DTMContext.h"
#include "platform/runtime/IPrivateChannel.h"
#include "platform/runtime/IPrivateDataElement.h"
#include "platform/runtime/IPrivateDataModel.h"

#include <algorithm>
#include <exception>

namespace platform::runtime {

namespace {

constexpr const char* Source = "Parameters";

IPrivateDataModel& RequireModel(const std::shared_ptr<IPrivateDataModel>& model) {
    if (!model) {
        throw platform::com::ComError(platform::com::errInvalidProcedureCall, "No data model is registered.",
                                      Source);
    }
    return *model;
}

} // namespace

// ---- ChannelCollection -----------------------------------------------------------------------------

void ChannelCollection::Add(const std::shared_ptr<IPrivateChannel>& channel) {
    if (!channel) {
        throw platform::com::ComError::InvalidProcedureCall("ChannelCollection");
    }
    m_Items.Add(channel);
    channel->IPrivateChannel_Parent(this);
}

std::shared_ptr<platform::fdt::FdtChannelCollection> ChannelCollection::FdtChannels() const {
    auto channels = std::make_shared<platform::fdt::FdtChannelCollection>();
    for (const auto& channel : m_Items) {
        if (auto fdtChannel = std::dynamic_pointer_cast<platform::fdt::IFdtChannel>(channel)) {
            channels->Add(std::move(fdtChannel));
        }
    }
    return channels;
}

void ChannelCollection::Clear() {
    // Detach first: a channel that outlives the collection must not reach a dead parent.
    for (const auto& channel : m_Items) {
        if (channel->IPrivateChannel_Parent() == this) {
            channel->IPrivateChannel_Parent(nullptr);
        }
    }
    m_Items.Clear();
}

// ---- Parameters --------------------------------------------------------------------------------------

Parameters::Parameters(runtime::DTMContext& context) : m_Context(context), m_Channels(context) {}

Parameters::~Parameters() {
    m_Channels.Clear();
}

void Parameters::Clear() {
    m_Elements.clear();
    m_Index.clear();
    m_Channels.Clear();
    m_Channels.SetModified(0);
    m_DataSetModified = 0;
    m_IsReady = false;
}

int32_t Parameters::DataSetModified() const {
    return (m_DataSetModified != 0 || m_Channels.Modified() != 0) ? 1 : 0;
}

void Parameters::DataSetModified(int32_t value) {
    m_DataSetModified = value != 0 ? 1 : 0;
    if (m_DataSetModified == 0) {
        m_Channels.SetModified(0);
    }
}

void Parameters::OnParameterChanged(const std::string& systemTag, const std::string& parameterPath) {
    if (systemTag != m_Context.SystemTag) {
        return;
    }
    if (parameterPath.empty()) {
        m_Context.GUIManager().NotifyParameterSetChanged();
        return;
    }
    for (const ElementPtr& element : GetElements(parameterPath)) {
        m_Context.GUIManager().NotifyParameterChanged(element);
    }
}

void Parameters::OnChildParameterChanged(const std::string& /*systemTag*/) {}

void Parameters::OnLockDataSet(const std::string& systemTag, const std::string& parameterPath) {
    if (systemTag != m_Context.SystemTag) {
        return;
    }
    m_LockedPaths.insert(parameterPath);
    m_Context.GUIManager().IsLocked(true);
}

bool Parameters::OnUnlockDataSet(const std::string& systemTag, const std::string& parameterPath) {
    if (systemTag != m_Context.SystemTag || m_LockedPaths.erase(parameterPath) == 0) {
        return false;
    }
    if (m_LockedPaths.empty()) {
        m_Context.GUIManager().IsLocked(false);
    }
    return true;
}

void Parameters::Add(const ElementPtr& element, const std::optional<std::string>& /*anchorPath*/,
                     const std::optional<std::string>& /*anchorPath2*/) {
    if (!element) {
        throw platform::com::ComError::InvalidProcedureCall(Source);
    }
    std::string name = element->IPrivateDataElement_Name();
    if (m_Index.count(name) != 0) {
        throw platform::com::ComError(platform::com::errDuplicateKey,
                                      "This key is already associated with an element of this collection",
                                      Source);
    }
    m_Index.emplace(std::move(name), m_Elements.size());
    m_Elements.push_back(element);
}

ElementPtr Parameters::GetElement(std::string_view path) const {
    auto it = m_Index.find(path);
    return it == m_Index.end() ? nullptr : m_Elements[it->second];
}

std::vector<ElementPtr> Parameters::GetElements(std::string_view path) const {
    std::vector<std::size_t> positions;
    for (auto it = m_Index.lower_bound(path); it != m_Index.end() && it->first.starts_with(path); ++it) {
        positions.push_back(it->second);
    }
    std::sort(positions.begin(), positions.end());
    std::vector<ElementPtr> result;
    result.reserve(positions.size());
    for (std::size_t position : positions) {
        result.push_back(m_Elements[position]);
    }
    return result;
}

Parameters::ChangeScope::ChangeScope(Parameters& parameters, ElementPtr element)
    : m_Parameters(parameters), m_Element(std::move(element)) {
    ++m_Parameters.m_NestingLevel;
    if (m_Element) {
        m_Element->IPrivateDataElement_NestProcessLevel(m_Element->IPrivateDataElement_NestProcessLevel() +
                                                        1);
    }
}

Parameters::ChangeScope::~ChangeScope() {
    --m_Parameters.m_NestingLevel;
    if (m_Element) {
        m_Element->IPrivateDataElement_NestProcessLevel(m_Element->IPrivateDataElement_NestProcessLevel() -
                                                        1);
    }
}

bool Parameters::IsChangeRunning(const IPrivateDataElement& element) const {
    return element.IPrivateDataElement_NestProcessLevel() > 0;
}

void Parameters::NotifyDataChanged(const ElementPtr& element, const std::string& text) {
    if (!element) {
        return;
    }
    m_DataSetModified = 1;
    std::exception_ptr failure;
    if (m_DataModel && !IsChangeRunning(*element)) {
        // Keep the model alive for the call even if a handler replaces it.
        std::shared_ptr<IPrivateDataModel> model = m_DataModel;
        ChangeScope scope(*this, element);
        try {
            model->IPrivateDataModel_DataChanged(element, m_Context);
        } catch (...) {
            failure = std::current_exception();
        }
    }
    // The views show what the element holds now, also after a failed propagation.
    m_Context.GUIManager().NotifyParameterChanged(element, text);
    if (failure) {
        std::rethrow_exception(failure);
    }
}

void Parameters::NotifyDataSetChanged() {
    m_DataSetModified = 1;
    if (m_DataModel) {
        std::shared_ptr<IPrivateDataModel> model = m_DataModel;
        model->IPrivateDataModel_DataSetChanged(m_Context);
    }
    m_Context.GUIManager().NotifyParameterSetChanged();
}

void Parameters::EndUpdate() {
    if (m_UpdateCount > 0) {
        --m_UpdateCount;
    }
}

void Parameters::CreateModel() {
    std::shared_ptr<IPrivateDataModel> model = m_DataModel;
    RequireModel(model);
    Clear();
    model->IPrivateDataModel_CreateModel(m_Context);
    m_IsReady = true;
}

bool Parameters::InitNew() {
    bool allTrue = true;
    const std::vector<ElementPtr> elements = m_Elements;
    for (const ElementPtr& element : elements) {
        allTrue = element->IPrivateDataElement_InitNew({}, {}) && allTrue;
    }
    if (m_DataModel) {
        std::shared_ptr<IPrivateDataModel> model = m_DataModel;
        model->IPrivateDataModel_SetLanguage(m_Context, m_Context.GUIManager().LanguageId());
    }
    return allTrue;
}

bool Parameters::Load(platform::com::PropertyBag& bag) {
    bool allTrue = true;
    const std::vector<ElementPtr> elements = m_Elements;
    for (const ElementPtr& element : elements) {
        allTrue = element->IPrivateDataElement_ReadFromPropBag(bag, m_Context) && allTrue;
    }
    if (m_DataModel) {
        std::shared_ptr<IPrivateDataModel> model = m_DataModel;
        model->IPrivateDataModel_SetLanguage(m_Context, m_Context.GUIManager().LanguageId());
    }
    NotifyDataSetChanged();
    return allTrue;
}

bool Parameters::Save(platform::com::PropertyBag& bag) {
    bool allTrue = true;
    const std::vector<ElementPtr> elements = m_Elements;
    for (const ElementPtr& element : elements) {
        allTrue = element->IPrivateDataElement_WriteToPropBag(bag, m_Context) && allTrue;
    }
    return allTrue;
}

} // namespace platform::runtime
