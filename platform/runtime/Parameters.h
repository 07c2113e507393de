// Parameters: the per-instance parameter container (elements by path, change announcements, channels).
#pragma once

#include "platform/com/Collection.h"
#include "platform/runtime/RuntimeFwd.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace platform::fdt {
class FdtChannelCollection;
} // namespace platform::fdt

namespace platform::runtime {

// The data-set states the container holds (written by the model, 4 by the facade at release).
constexpr int32_t dssSaved = 0;
constexpr int32_t dssOnline = 1;
constexpr int32_t dssChanged = 2;
constexpr int32_t dssReleased = 4;

// The channels of the instance, 1-based and in the order added. Adding a channel makes this
// collection its parent (IPrivateChannel_Parent); clearing releases that link.
class ChannelCollection {
public:
    explicit ChannelCollection(runtime::DTMContext& context) : m_Context(context) {}
    ChannelCollection(const ChannelCollection&) = delete;
    ChannelCollection& operator=(const ChannelCollection&) = delete;

    // A null channel raises Invalid procedure call (5).
    void Add(const std::shared_ptr<IPrivateChannel>& channel);
    int32_t Count() const { return m_Items.Count(); }
    // Subscript out of range (9) outside 1..Count.
    const std::shared_ptr<IPrivateChannel>& Item(int32_t index) const { return m_Items.Item(index); }
    void Clear();

    // The instance the channels belong to (channels reach the system tag and the model through it).
    runtime::DTMContext& DTMContext() const { return m_Context; }

    // The channels as the frame receives them: every channel that implements fdt::IFdtChannel, in order
    // (a snapshot holding the channel objects themselves).
    std::shared_ptr<platform::fdt::FdtChannelCollection> FdtChannels() const;
    // The frame changed a channel's parameters (1) since the instance was last stored (0). A modified
    // channel list also makes the data set modified (Parameters::DataSetModified).
    void SetModified(int32_t value) { m_Modified = value != 0 ? 1 : 0; }
    int32_t Modified() const { return m_Modified; }

    auto begin() const { return m_Items.begin(); }
    auto end() const { return m_Items.end(); }

private:
    runtime::DTMContext& m_Context;
    platform::com::Collection<std::shared_ptr<IPrivateChannel>> m_Items;
    int32_t m_Modified = 0;
};

// The elements of one instance, keyed by their Name (exact, case-sensitive) and enumerated in the
// order added. It belongs to a DTMContext and passes that context to the model and the elements.
//
// Change announcements are synchronous and always end: NotifyDataChanged informs the model (which
// may announce further changes, re-entering here at a deeper level) and then the views. An element
// whose change handling is already running further up the stack is passed to the views only, so two
// handlers that announce each other cannot recurse without bound. There is no equality filter:
// unchanged values announced on purpose are delivered as usual.
class Parameters {
public:
    explicit Parameters(runtime::DTMContext& context);
    Parameters(const Parameters&) = delete;
    Parameters& operator=(const Parameters&) = delete;
    ~Parameters();

    // Removes every element and every channel, so a rebuilt model numbers its channels from 1 again.
    void Clear();
    // Appends the element under its current Name. The anchors name earlier elements of the same block;
    // they do not change the order (every walk of the container relies on creation order). A null
    // element raises Invalid procedure call (5), a Name already present error 457; nothing is added then.
    void Add(const ElementPtr& element, const std::optional<std::string>& anchorPath = std::nullopt,
             const std::optional<std::string>& anchorPath2 = std::nullopt);
    // The element with exactly this path, or nullptr.
    ElementPtr GetElement(std::string_view path) const;
    // Every element whose path begins with path, in container order. For a record path ("SIMULATE/")
    // this is the record node itself followed by its members. An empty path gives all elements.
    std::vector<ElementPtr> GetElements(std::string_view path) const;
    int32_t Count() const { return static_cast<int32_t>(m_Elements.size()); }
    // All elements in container order. Adding or clearing during a walk invalidates the reference;
    // copy it first when the walk can change the container.
    const std::vector<ElementPtr>& Elements() const { return m_Elements; }
    auto begin() const { return m_Elements.begin(); }
    auto end() const { return m_Elements.end(); }

    // Announces a change of the element: unless its change handling is already running further up the
    // stack, the model's DataChanged runs at NestingLevel() + 1; then every registered view hears of it
    // (GUIManager::NotifyParameterChanged). A failure of the model reaches the caller after the views
    // were informed and the nesting bookkeeping was restored. A null element is ignored.
    void NotifyDataChanged(const ElementPtr& element, const std::string& text = {});
    // The whole data set changed: the model's DataSetChanged, then every view's ParameterSetChanged.
    void NotifyDataSetChanged();
    // How many element change handlings are running on the stack: 0 outside any, 1 inside the model's
    // handling of a change announced from outside, 2 or more for announcements made meanwhile.
    int32_t NestingLevel() const { return m_NestingLevel; }

    // Marks one element's change handling as running for the lifetime of the scope: the nesting level
    // rises by one and announcements of this element reach the views only. NotifyDataChanged uses it
    // around the model's DataChanged; a whole-data-set pass uses it around each element it propagates.
    class ChangeScope {
    public:
        ChangeScope(Parameters& parameters, ElementPtr element);
        ~ChangeScope();
        ChangeScope(const ChangeScope&) = delete;
        ChangeScope& operator=(const ChangeScope&) = delete;

    private:
        Parameters& m_Parameters;
        ElementPtr m_Element;
    };
    // True while the element's change handling is running further up the stack.
    bool IsChangeRunning(const IPrivateDataElement& element) const;

    // The model registered with the context; the container co-owns it.
    std::shared_ptr<IPrivateDataModel> DataModel() const { return m_DataModel; }
    void DataModel(std::shared_ptr<IPrivateDataModel> model) { m_DataModel = std::move(model); }

    int32_t DataSetState() const { return m_DataSetState; }
    void DataSetState(int32_t value) { m_DataSetState = value; }

    // 1 when the data set changed since it was last stored or restored, else 0. Any announced change
    // (NotifyDataChanged, NotifyDataSetChanged) and a modified channel list make it 1; Clear, and
    // DTMContext's LoadFromPropertyBag and SaveToPropertyBag make it 0.
    int32_t DataSetModified() const;
    void DataSetModified(int32_t value);

    // The frame's data-set events (IFdtEvents), each about the instance whose system tag is given; an
    // event for another tag is ignored. OnParameterChanged: another party changed the parameters below
    // the path ("" all): the views are told (each element below the path, or the whole set for "").
    // OnChildParameterChanged: a child's parameters changed; this DTM has no children, so nothing follows.
    // OnLockDataSet: another party holds a write lock for the path; while any such lock is held the GUI
    // manager is locked (GUIManager::IsLocked), so the views take no input. OnUnlockDataSet releases the
    // lock of that path and answers true when it was held.
    void OnParameterChanged(const std::string& systemTag, const std::string& parameterPath);
    void OnChildParameterChanged(const std::string& systemTag);
    void OnLockDataSet(const std::string& systemTag, const std::string& parameterPath);
    bool OnUnlockDataSet(const std::string& systemTag, const std::string& parameterPath);
    // The paths locked by others, in order.
    const std::set<std::string>& LockedPaths() const { return m_LockedPaths; }

    // Brackets a batch of element changes (a parameter document being applied). Calls nest; an
    // EndUpdate without BeginUpdate is ignored. EndUpdate announces nothing by itself.
    bool IsUpdating() const { return m_UpdateCount > 0; }
    void BeginUpdate() { ++m_UpdateCount; }
    void EndUpdate();

    // True once a model build has completed (CreateModel below); false while it runs or after Clear.
    bool IsReady() const { return m_IsReady; }
    void IsReady(bool value) { m_IsReady = value; }

    ChannelCollection& Channels() { return m_Channels; }
    const ChannelCollection& Channels() const { return m_Channels; }

    // The runtime's data-set operations, each walking the elements in container order.
    // CreateModel: Clear, the model's CreateModel, then IsReady. Raises when no model is registered.
    void CreateModel();
    // A new data set: every element's InitNew, then the model's SetLanguage with the GUI manager's
    // language (after the values exist, so value lists built from values see them). True when every
    // element answered true.
    bool InitNew();
    // A stored data set: every element's ReadFromPropBag, the model's SetLanguage, then
    // NotifyDataSetChanged. True when every element answered true.
    bool Load(platform::com::PropertyBag& bag);
    // Every element's WriteToPropBag. True when every element answered true.
    bool Save(platform::com::PropertyBag& bag);

private:
    runtime::DTMContext& m_Context;
    std::vector<ElementPtr> m_Elements;
    // Path -> position in m_Elements; ordered so that a prefix is one contiguous range.
    std::map<std::string, std::size_t, std::less<>> m_Index;
    ChannelCollection m_Channels;
    std::shared_ptr<IPrivateDataModel> m_DataModel;
    int32_t m_DataSetState = dssSaved;
    int32_t m_UpdateCount = 0;
    int32_t m_NestingLevel = 0;
    int32_t m_DataSetModified = 0;
    std::set<std::string> m_LockedPaths;
    bool m_IsReady = false;
};

} // namespace platform::runtime
