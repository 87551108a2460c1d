#pragma once
// The platform's collections of objects, each holding a reference on what it contains: arrays in
// order, sets of distinct values, and dictionaries from string keys to values. All are mutable;
// none is locked.
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Apple/AppleObject.h"

namespace apple
{
class Array : public Object
{
public:
    static constexpr ObjectKind kKind = ObjectKind::kArray;

    static Ref<Array> Create(size_t capacity = 0);

    size_t GetCount() const { return m_Items.size(); }
    // Null past the end.
    Object* GetAt(size_t index) const { return index < m_Items.size() ? m_Items[index].Get() : nullptr; }
    // Null objects are not kept; false then.
    bool Add(Ref<Object> object);

    bool IsEqual(const Object& other) const override;
    size_t Hash() const override { return m_Items.size(); }
    std::string Description() const override;

private:
    Array() : Object(kKind) {}
    std::vector<Ref<Object>> m_Items;
};

class Set : public Object
{
public:
    static constexpr ObjectKind kKind = ObjectKind::kSet;

    static Ref<Set> Create();

    size_t GetCount() const { return m_Items.size(); }
    // In the order the members were added.
    Object* GetAt(size_t index) const { return index < m_Items.size() ? m_Items[index].Get() : nullptr; }
    bool Contains(const Object& object) const;
    // False for null and for a value the set already holds.
    bool Add(Ref<Object> object);

    bool IsEqual(const Object& other) const override;
    size_t Hash() const override { return m_Items.size(); }
    std::string Description() const override;

private:
    Set() : Object(kKind) {}
    std::vector<Ref<Object>> m_Items;
};

class Dictionary : public Object
{
public:
    static constexpr ObjectKind kKind = ObjectKind::kDictionary;

    // The capacity is a hint only.
    static Ref<Dictionary> Create(size_t capacity = 0);

    size_t GetCount() const { return m_Entries.size(); }
    // Null when the key is missing.
    Object* Get(std::string_view key) const;
    // Null values are not kept: the key is removed instead.
    void Set(std::string_view key, Ref<Object> value);
    void Remove(std::string_view key);
    // Every entry of the other dictionary, replacing those with the same keys.
    void AddEntries(const Dictionary& other);
    // Keys in byte order.
    std::vector<std::string> GetKeys() const;

    // Typed look-ups: null when missing or of another kind.
    template <typename T>
    T* GetAs(std::string_view key) const
    {
        return DynamicCast<T>(Get(key));
    }

    bool IsEqual(const Object& other) const override;
    size_t Hash() const override { return m_Entries.size(); }
    std::string Description() const override;

private:
    Dictionary() : Object(kKind) {}
    std::map<std::string, Ref<Object>, std::less<>> m_Entries;
};
} // namespace apple
