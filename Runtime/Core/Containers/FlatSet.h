#pragma once
// core::flat_set: a labelled dynamic_array kept in Compare order without duplicates, searched by
// binary search. It can also be filled in bulk with emplace_back_unsorted and ordered once with
// sort_and_remove_duplicates, which keeps the most recently appended of equivalent elements.
//
// insert, find, count, erase(key) and (in flat_map) operator[] need the sorted state: after
// unsorted appends, sort first. Elements move as bytes, as in dynamic_array. No synchronisation.
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <functional>
#include <iterator>
#include <utility>

#include "Runtime/Core/Pair.h"
#include "Runtime/Utilities/DynamicArray.h"

namespace core
{
template <typename T, typename Compare = std::less<T>, size_t Align = 0>
class flat_set
{
public:
    typedef T value_type;
    typedef Compare value_compare;
    typedef T* iterator;
    typedef const T* const_iterator;
    typedef size_t size_type;

    explicit flat_set(const MemLabelId& label = kMemDynamicArray) : m_Elements(label) {}
    flat_set(size_t capacity, const MemLabelId& label) : m_Elements(label) { m_Elements.reserve(capacity); }
    flat_set(const flat_set& other) : m_Elements(other.m_Elements), m_Sorted(other.m_Sorted) {}
    flat_set(const flat_set& other, const MemLabelId& label)
        : m_Elements(other.m_Elements, label), m_Sorted(other.m_Sorted)
    {
    }
    flat_set(flat_set&& other) noexcept : m_Elements(std::move(other.m_Elements)), m_Sorted(other.m_Sorted)
    {
        other.m_Sorted = true;
    }

    flat_set& operator=(const flat_set& other)
    {
        m_Elements = other.m_Elements;
        m_Sorted = other.m_Sorted;
        return *this;
    }
    flat_set& operator=(flat_set&& other) noexcept
    {
        if (this != &other)
        {
            m_Elements = std::move(other.m_Elements);
            m_Sorted = other.m_Sorted;
            other.m_Sorted = true;
        }
        return *this;
    }

    void swap(flat_set& other)
    {
        m_Elements.swap(other.m_Elements);
        std::swap(m_Sorted, other.m_Sorted);
    }

    // The position of the new or of the existing equivalent element, and whether it was inserted.
    pair<iterator, bool> insert(const T& value) { return insert_unique(value, value); }

    // Appends everything, then sorts: of equivalent elements the last one of the range wins.
    template <std::input_iterator It>
    void insert(It first, It last)
    {
        for (; first != last; ++first)
            m_Elements.emplace_back(*first);
        m_Sorted = false;
        sort_and_remove_duplicates();
    }

    template <std::input_iterator It>
    void assign(It first, It last)
    {
        m_Elements.clear();
        insert(first, last);
    }
    template <typename Range>
    void assign_range(const Range& range)
    {
        assign(std::begin(range), std::end(range));
    }

    template <typename Key>
    iterator find(const Key& key)
    {
        T* found = lower_bound(key);
        return found != end() && !m_Compare(key, *found) ? found : end();
    }
    template <typename Key>
    const_iterator find(const Key& key) const
    {
        return const_cast<flat_set*>(this)->find(key);
    }

    template <typename Key>
    size_t count(const Key& key) const
    {
        return find(key) != end() ? 1 : 0;
    }

    // Each erase returns the position after the removed elements; end() when the key is absent.
    template <typename Key>
    iterator erase(const Key& key)
    {
        T* found = find(key);
        return found != end() ? erase(found) : end();
    }
    iterator erase(iterator position) { return m_Elements.erase(position); }
    iterator erase(const_iterator position) { return m_Elements.erase(position); }
    iterator erase(const_iterator first, const_iterator last) { return m_Elements.erase(first, last); }

    // Appends without ordering (the capacity doubles when full) and leaves the sorted state.
    template <typename... Args>
    T& emplace_back_unsorted(Args&&... args)
    {
        m_Sorted = false;
        return m_Elements.emplace_back(std::forward<Args>(args)...);
    }

    // Stable sort, then of every run of equivalent elements only the last appended one stays.
    void sort_and_remove_duplicates()
    {
        if (m_Sorted)
            return;
        m_Sorted = true;
        std::stable_sort(m_Elements.begin(), m_Elements.end(), m_Compare);
        T* elements = m_Elements.data();
        const size_t size = m_Elements.size();
        size_t kept = 0;
        for (size_t i = 0; i < size; ++i)
        {
            // Sorted, so the next element is equivalent unless this one is less.
            if (i + 1 < size && !m_Compare(elements[i], elements[i + 1]))
                continue;
            if (kept != i)
                elements[kept] = std::move(elements[i]);
            ++kept;
        }
        m_Elements.erase(m_Elements.begin() + kept, m_Elements.end());
    }

    bool sorted() const { return m_Sorted; }

    void clear()
    {
        m_Elements.clear();
        m_Sorted = true;
    }
    void clear_dealloc()
    {
        m_Elements.clear_dealloc();
        m_Sorted = true;
    }
    void reserve(size_t n) { m_Elements.reserve(n); }
    void shrink_to_fit() { m_Elements.shrink_to_fit(); }

    size_t size() const { return m_Elements.size(); }
    bool empty() const { return m_Elements.empty(); }
    size_t capacity() const { return m_Elements.capacity(); }
    const MemLabelId& get_memory_label() const { return m_Elements.get_memory_label(); }

    iterator begin() { return m_Elements.begin(); }
    iterator end() { return m_Elements.end(); }
    const_iterator begin() const { return m_Elements.begin(); }
    const_iterator end() const { return m_Elements.end(); }

    friend bool operator==(const flat_set& a, const flat_set& b)
    {
        return a.m_Sorted == b.m_Sorted && a.m_Elements.equals(b.m_Elements);
    }
    friend bool operator!=(const flat_set& a, const flat_set& b) { return !(a == b); }

protected:
    // The first element that is not less than the key, halving the remaining count each step.
    template <typename Key>
    T* lower_bound(const Key& key)
    {
        T* first = m_Elements.begin();
        size_t count = m_Elements.size();
        while (count > 0)
        {
            const size_t half = count / 2;
            if (m_Compare(first[half], key))
            {
                first += half + 1;
                count -= half + 1;
            }
            else
            {
                count = half;
            }
        }
        return first;
    }

    // Inserts the element built from `args` unless one equivalent to `key` exists.
    template <typename Key, typename... Args>
    pair<iterator, bool> insert_unique(const Key& key, Args&&... args)
    {
        T* position = m_Elements.end();
        if (!m_Elements.empty() && !m_Compare(m_Elements.back(), key))
        {
            position = lower_bound(key);
            if (!m_Compare(key, *position))
                return pair<iterator, bool>(position, false);
        }
        return pair<iterator, bool>(construct_at(position, std::forward<Args>(args)...), true);
    }

    // The element is built before the gap opens: the arguments may refer to elements that the
    // growth moves.
    template <typename... Args>
    T* construct_at(T* position, Args&&... args)
    {
        alignas(T) unsigned char element[sizeof(T)];
        AutoLabelConstructor<T>::construct(element, m_Elements.get_memory_label(), std::forward<Args>(args)...);
        T* gap = m_Elements.insert_uninitialized(position, 1);
        memcpy(static_cast<void*>(gap), element, sizeof(T));
        return gap;
    }

    dynamic_array<T, Align> m_Elements;
    bool m_Sorted = true;
    [[no_unique_address]] Compare m_Compare;
};
} // namespace core
