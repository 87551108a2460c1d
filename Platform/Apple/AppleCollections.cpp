#include "Platform/Apple/AppleCollections.h"

namespace apple
{
namespace
{
bool SameItems(const std::vector<Ref<Object>>& a, const std::vector<Ref<Object>>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (!a[i]->IsEqual(*b[i]))
            return false;
    return true;
}

std::string Describe(const std::vector<Ref<Object>>& items, const char* open, const char* close)
{
    std::string text = open;
    for (size_t i = 0; i < items.size(); ++i)
        text += (i == 0 ? "" : ", ") + items[i]->Description();
    return text + close;
}
} // namespace

Ref<Array> Array::Create(size_t capacity)
{
    Ref<Array> array = Ref<Array>::Adopt(new Array());
    array->m_Items.reserve(capacity);
    return array;
}

bool Array::Add(Ref<Object> object)
{
    if (!object)
        return false;
    m_Items.push_back(std::move(object));
    return true;
}

bool Array::IsEqual(const Object& other) const
{
    const Array* array = DynamicCast<Array>(&other);
    return array != nullptr && SameItems(m_Items, array->m_Items);
}

std::string Array::Description() const
{
    return Describe(m_Items, "(", ")");
}

Ref<Set> Set::Create()
{
    return Ref<Set>::Adopt(new Set());
}

bool Set::Contains(const Object& object) const
{
    for (const Ref<Object>& item : m_Items)
        if (item->IsEqual(object))
            return true;
    return false;
}

bool Set::Add(Ref<Object> object)
{
    if (!object || Contains(*object))
        return false;
    m_Items.push_back(std::move(object));
    return true;
}

bool Set::IsEqual(const Object& other) const
{
    const Set* set = DynamicCast<Set>(&other);
    if (set == nullptr || set->GetCount() != GetCount())
        return false;
    for (const Ref<Object>& item : m_Items)
        if (!set->Contains(*item))
            return false;
    return true;
}

std::string Set::Description() const
{
    return Describe(m_Items, "{(", ")}");
}

Ref<Dictionary> Dictionary::Create(size_t)
{
    return Ref<Dictionary>::Adopt(new Dictionary());
}

Object* Dictionary::Get(std::string_view key) const
{
    const auto found = m_Entries.find(key);
    return found != m_Entries.end() ? found->second.Get() : nullptr;
}

void Dictionary::Set(std::string_view key, Ref<Object> value)
{
    if (!value)
    {
        Remove(key);
        return;
    }
    const auto found = m_Entries.find(key);
    if (found != m_Entries.end())
        found->second = std::move(value);
    else
        m_Entries.emplace(std::string(key), std::move(value));
}

void Dictionary::Remove(std::string_view key)
{
    const auto found = m_Entries.find(key);
    if (found != m_Entries.end())
        m_Entries.erase(found);
}

void Dictionary::AddEntries(const Dictionary& other)
{
    // A copy first: the other dictionary may be this one.
    const auto entries = other.m_Entries;
    for (const auto& [key, value] : entries)
        Set(key, value);
}

std::vector<std::string> Dictionary::GetKeys() const
{
    std::vector<std::string> keys;
    keys.reserve(m_Entries.size());
    for (const auto& entry : m_Entries)
        keys.push_back(entry.first);
    return keys;
}

bool Dictionary::IsEqual(const Object& other) const
{
    const Dictionary* dictionary = DynamicCast<Dictionary>(&other);
    if (dictionary == nullptr || dictionary->GetCount() != GetCount())
        return false;
    for (const auto& [key, value] : m_Entries)
    {
        const Object* theirs = dictionary->Get(key);
        if (theirs == nullptr || !value->IsEqual(*theirs))
            return false;
    }
    return true;
}

std::string Dictionary::Description() const
{
    std::string text = "{";
    for (const auto& [key, value] : m_Entries)
        text += (text.size() == 1 ? "" : ", ") + key + " = " + value->Description();
    return text + "}";
}
} // namespace apple
