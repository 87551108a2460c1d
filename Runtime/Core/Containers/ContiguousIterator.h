#pragma once
// Random-access iterator over contiguous elements: a typed pointer wrapper, so that container
// iterators are distinct types from raw pointers while still satisfying std::contiguous_iterator.
#include <compare>
#include <cstddef>
#include <iterator>
#include <type_traits>

namespace core
{
template <typename T>
class contiguous_iterator
{
public:
    typedef std::contiguous_iterator_tag iterator_concept;
    typedef std::random_access_iterator_tag iterator_category;
    typedef std::remove_cv_t<T> value_type;
    typedef T element_type;
    typedef std::ptrdiff_t difference_type;
    typedef T* pointer;
    typedef T& reference;

    constexpr contiguous_iterator() = default;
    constexpr explicit contiguous_iterator(T* pointer) : m_Pointer(pointer) {}

    // A mutable iterator converts to the matching constant iterator.
    template <typename U>
    requires std::is_convertible_v<U*, T*>
    constexpr contiguous_iterator(const contiguous_iterator<U>& other) : m_Pointer(other.base()) {}

    constexpr T* base() const { return m_Pointer; }

    constexpr T& operator*() const { return *m_Pointer; }
    constexpr T* operator->() const { return m_Pointer; }
    constexpr T& operator[](difference_type n) const { return m_Pointer[n]; }

    constexpr contiguous_iterator& operator++()
    {
        ++m_Pointer;
        return *this;
    }
    constexpr contiguous_iterator operator++(int) { return contiguous_iterator(m_Pointer++); }
    constexpr contiguous_iterator& operator--()
    {
        --m_Pointer;
        return *this;
    }
    constexpr contiguous_iterator operator--(int) { return contiguous_iterator(m_Pointer--); }
    constexpr contiguous_iterator& operator+=(difference_type n)
    {
        m_Pointer += n;
        return *this;
    }
    constexpr contiguous_iterator& operator-=(difference_type n)
    {
        m_Pointer -= n;
        return *this;
    }

    friend constexpr contiguous_iterator operator+(contiguous_iterator it, difference_type n)
    {
        return contiguous_iterator(it.m_Pointer + n);
    }
    friend constexpr contiguous_iterator operator+(difference_type n, contiguous_iterator it)
    {
        return contiguous_iterator(it.m_Pointer + n);
    }
    friend constexpr contiguous_iterator operator-(contiguous_iterator it, difference_type n)
    {
        return contiguous_iterator(it.m_Pointer - n);
    }
    friend constexpr difference_type operator-(contiguous_iterator a, contiguous_iterator b)
    {
        return a.m_Pointer - b.m_Pointer;
    }
    friend constexpr bool operator==(contiguous_iterator a, contiguous_iterator b)
    {
        return a.m_Pointer == b.m_Pointer;
    }
    friend constexpr std::strong_ordering operator<=>(contiguous_iterator a, contiguous_iterator b)
    {
        return a.m_Pointer <=> b.m_Pointer;
    }

private:
    T* m_Pointer = nullptr;
};
} // namespace core
