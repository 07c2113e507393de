// Collection<T>: the ordered, 1-based, optionally keyed collection with VB's look-up and error rules.
#pragma once

#include "platform/com/ComError.h"

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

namespace platform::com {

// "This key is already associated with an element of this collection".
constexpr int32_t errDuplicateKey = 457;

// Keys are compared without regard to ASCII case ("Phys/Tag" finds "PHYS/TAG"); other bytes of a UTF-8
// key are compared as they are. This is the form keys are stored under.
inline std::string CollectionKeyFold(std::string_view key) {
    std::string folded(key);
    for (char& c : folded) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return folded;
}

// The place an item is added before or after: nothing given, a 1-based index, or the key of an item.
class CollectionPosition {
public:
    CollectionPosition() = default;
    CollectionPosition(int32_t index) : m_Where(index) {}
    CollectionPosition(std::string_view key) : m_Where(std::string(key)) {}
    CollectionPosition(const char* key) : m_Where(std::string(key)) {}
    CollectionPosition(std::string key) : m_Where(std::move(key)) {}

    bool IsGiven() const { return !std::holds_alternative<std::monostate>(m_Where); }
    const int32_t* Index() const { return std::get_if<int32_t>(&m_Where); }
    const std::string* Key() const { return std::get_if<std::string>(&m_Where); }

private:
    std::variant<std::monostate, int32_t, std::string> m_Where;
};

// Items in insertion order, addressed by 1-based index or by key (not every item needs a key).
// Errors follow VB's Collection: an index outside 1..Count raises Subscript out of range (9), an
// unknown key Invalid procedure call or argument (5), a key already present error 457; the same rules
// apply to the before/after position of Add. A failing call changes nothing.
template <class T> class Collection {
public:
    Collection() = default;
    Collection(const Collection& other) { CopyFrom(other); }
    Collection& operator=(const Collection& other) {
        if (this != &other) {
            Collection copy(other);
            *this = std::move(copy);
        }
        return *this;
    }
    Collection(Collection&&) noexcept = default;
    Collection& operator=(Collection&&) noexcept = default;

    // Appends the item, or places it before or after the given item (at most one of the two).
    void Add(T item, std::optional<std::string> key = std::nullopt, const CollectionPosition& before = {},
             const CollectionPosition& after = {}) {
        if (before.IsGiven() && after.IsGiven()) {
            throw ComError::InvalidProcedureCall(Source);
        }
        std::size_t position = m_Entries.size();
        if (before.IsGiven()) {
            position = PositionOf(before);
        } else if (after.IsGiven()) {
            position = PositionOf(after) + 1;
        }
        std::string folded;
        if (key) {
            folded = CollectionKeyFold(*key);
            if (m_ByKey.count(folded) != 0) {
                throw ComError(errDuplicateKey,
                               "This key is already associated with an element of this collection", Source);
            }
        }
        auto entry = std::make_unique<Entry>(Entry{std::move(key), std::move(item)});
        Entry* raw = entry.get();
        m_Entries.insert(m_Entries.begin() + static_cast<std::ptrdiff_t>(position), std::move(entry));
        if (raw->key) {
            m_ByKey.emplace(std::move(folded), raw);
        }
    }

    const T& Item(int32_t index) const { return m_Entries[PositionOf(index)]->item; }
    T& Item(int32_t index) { return m_Entries[PositionOf(index)]->item; }
    const T& Item(std::string_view key) const { return EntryOf(key).item; }
    T& Item(std::string_view key) { return EntryOf(key).item; }

    void Remove(int32_t index) { Erase(PositionOf(index)); }
    void Remove(std::string_view key) { Erase(PositionOf(CollectionPosition(key))); }
    void Clear() {
        m_Entries.clear();
        m_ByKey.clear();
    }

    int32_t Count() const { return static_cast<int32_t>(m_Entries.size()); }
    bool Exists(std::string_view key) const { return m_ByKey.count(CollectionKeyFold(key)) != 0; }
    // The key the item at the index was added with (as spelled then), nullopt for an item without key.
    const std::optional<std::string>& KeyOf(int32_t index) const { return m_Entries[PositionOf(index)]->key; }

    // Iteration over the items in collection order.
    template <class Owner, class Value> class BasicIterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using pointer = Value*;
        using reference = Value&;

        BasicIterator() = default;
        reference operator*() const { return (*m_Owner)[m_Position]->item; }
        pointer operator->() const { return &(*m_Owner)[m_Position]->item; }
        BasicIterator& operator++() {
            ++m_Position;
            return *this;
        }
        BasicIterator operator++(int) {
            BasicIterator old = *this;
            ++m_Position;
            return old;
        }
        bool operator==(const BasicIterator& other) const { return m_Position == other.m_Position; }

    private:
        friend class Collection;
        BasicIterator(Owner* owner, std::size_t position) : m_Owner(owner), m_Position(position) {}
        Owner* m_Owner = nullptr;
        std::size_t m_Position = 0;
    };

    struct Entry;
    using Entries = std::vector<std::unique_ptr<Entry>>;
    using iterator = BasicIterator<Entries, T>;
    using const_iterator = BasicIterator<const Entries, const T>;

    iterator begin() { return iterator(&m_Entries, 0); }
    iterator end() { return iterator(&m_Entries, m_Entries.size()); }
    const_iterator begin() const { return const_iterator(&m_Entries, 0); }
    const_iterator end() const { return const_iterator(&m_Entries, m_Entries.size()); }

    struct Entry {
        std::optional<std::string> key;
        T item;
    };

private:
    static constexpr const char* Source = "Collection";

    void CopyFrom(const Collection& other) {
        for (const auto& entry : other.m_Entries) {
            Add(entry->item, entry->key);
        }
    }

    std::size_t PositionOf(int32_t index) const {
        if (index < 1 || index > Count()) {
            throw ComError::SubscriptOutOfRange(Source);
        }
        return static_cast<std::size_t>(index - 1);
    }

    std::size_t PositionOf(const CollectionPosition& where) const {
        if (const int32_t* index = where.Index()) {
            return PositionOf(*index);
        }
        const Entry* entry = &EntryOf(*where.Key());
        for (std::size_t i = 0; i < m_Entries.size(); ++i) {
            if (m_Entries[i].get() == entry) {
                return i;
            }
        }
        throw ComError::InvalidProcedureCall(Source); // unreachable: the key map and the list agree
    }

    Entry& EntryOf(std::string_view key) const {
        auto it = m_ByKey.find(CollectionKeyFold(key));
        if (it == m_ByKey.end()) {
            throw ComError::InvalidProcedureCall(Source);
        }
        return *it->second;
    }

    void Erase(std::size_t position) {
        if (const auto& key = m_Entries[position]->key) {
            m_ByKey.erase(CollectionKeyFold(*key));
        }
        m_Entries.erase(m_Entries.begin() + static_cast<std::ptrdiff_t>(position));
    }

    // The items live in their own allocation, so the key map's pointers survive inserts and removals.
    Entries m_Entries;
    std::unordered_map<std::string, Entry*> m_ByKey;
};

} // namespace platform::com
