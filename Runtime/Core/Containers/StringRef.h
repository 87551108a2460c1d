#pragma once
// core::basic_string_ref: a non-owning view {data, size} of characters. No terminator is
// required and nothing is ever allocated; substr of a view is a view.
#include <compare>
#include <cstddef>

#include "Runtime/Core/Containers/ContiguousIterator.h"
#include "Runtime/Core/Containers/StringSearch.h"

namespace core
{
template <typename Char>
class basic_string_ref : public detail::string_search<basic_string_ref<Char>, Char>
{
    typedef basic_string_operations<Char> ops;

public:
    typedef Char value_type;
    typedef size_t size_type;
    typedef std::ptrdiff_t difference_type;
    typedef const Char& const_reference;
    typedef const Char* const_pointer;
    typedef contiguous_iterator<const Char> const_iterator;
    typedef const_iterator iterator;

    static constexpr size_t npos = ops::npos;

    constexpr basic_string_ref() = default;
    basic_string_ref(const Char* s) : m_Data(s), m_Size(ops::length(s)) {}
    constexpr basic_string_ref(const Char* s, size_t n) : m_Data(s), m_Size(n) {}

    constexpr const Char* data() const { return m_Data; }
    constexpr size_t size() const { return m_Size; }
    constexpr size_t length() const { return m_Size; }
    constexpr bool empty() const { return m_Size == 0; }

    constexpr const Char& operator[](size_t i) const { return m_Data[i]; }
    constexpr const Char& front() const { return m_Data[0]; }
    constexpr const Char& back() const { return m_Data[m_Size - 1]; }

    constexpr const_iterator begin() const { return const_iterator(m_Data); }
    constexpr const_iterator end() const { return const_iterator(m_Data + m_Size); }
    constexpr const_iterator cbegin() const { return begin(); }
    constexpr const_iterator cend() const { return end(); }

    // The count is clipped to the end of the view.
    basic_string_ref substr(size_t pos = 0, size_t n = npos) const
    {
        return basic_string_ref(m_Data + pos, this->clip(pos, n));
    }

    // Copies up to n characters from pos into dest (no terminator); returns the count copied.
    size_t copy(Char* dest, size_t n, size_t pos = 0) const
    {
        const size_t count = this->clip(pos, n);
        for (size_t i = 0; i < count; ++i)
            dest[i] = m_Data[pos + i];
        return count;
    }

    bool starts_with(basic_string_ref prefix, ComparisonType type = kComparisonCaseSensitive) const
    {
        return ops::starts_with(m_Data, m_Size, prefix.m_Data, prefix.m_Size, type);
    }
    bool starts_with(const Char* prefix, ComparisonType type = kComparisonCaseSensitive) const
    {
        return ops::starts_with(m_Data, m_Size, prefix, type);
    }
    bool ends_with(basic_string_ref suffix, ComparisonType type = kComparisonCaseSensitive) const
    {
        return ops::ends_with(m_Data, m_Size, suffix.m_Data, suffix.m_Size, type);
    }
    bool ends_with(const Char* suffix, ComparisonType type = kComparisonCaseSensitive) const
    {
        return ops::ends_with(m_Data, m_Size, suffix, type);
    }

    friend bool operator==(basic_string_ref a, basic_string_ref b)
    {
        return a.m_Size == b.m_Size && ops::equal(a.m_Data, b.m_Data, a.m_Size, kComparisonCaseSensitive);
    }
    friend std::strong_ordering operator<=>(basic_string_ref a, basic_string_ref b)
    {
        return ops::order(a.m_Data, a.m_Size, b.m_Data, b.m_Size) <=> 0;
    }

private:
    const Char* m_Data = nullptr;
    size_t m_Size = 0;
};

typedef basic_string_ref<char> string_ref;
typedef basic_string_ref<wchar_t> wstring_ref;
} // namespace core
