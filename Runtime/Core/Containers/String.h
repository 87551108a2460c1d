#pragma once
// core::basic_string: the engine's string. It carries the memory label it was constructed with
// for its whole life, keeps short texts in place and can refer to external characters (copied on
// first modification). Storage decisions live in the storage policy; this class adds
// construction, access, editing, searching, comparison and the operators.
#include <compare>
#include <iterator>
#include <string>
#include <utility>

#include "Runtime/Core/Containers/ContiguousIterator.h"
#include "Runtime/Core/Containers/StringRef.h"
#include "Runtime/Core/Containers/StringSearch.h"
#include "Runtime/Core/Containers/StringStorageDefault.h"

namespace core
{
template <typename Char, typename Storage = StringStorageDefault<Char>>
class basic_string : private Storage, public detail::string_search<basic_string<Char, Storage>, Char>
{
    typedef basic_string_operations<Char> ops;

public:
    typedef Char value_type;
    typedef size_t size_type;
    typedef std::ptrdiff_t difference_type;
    typedef Char& reference;
    typedef const Char& const_reference;
    typedef Char* pointer;
    typedef const Char* const_pointer;
    typedef contiguous_iterator<Char> iterator;
    typedef contiguous_iterator<const Char> const_iterator;
    typedef basic_string_ref<Char> view_type;

    static constexpr size_t npos = ops::npos;

    using Storage::capacity;
    using Storage::get_data_representation;
    using Storage::get_memory_label;
    using Storage::owns_data;
    using Storage::size;

    basic_string() : Storage(kMemString) {}
    explicit basic_string(const MemLabelId& label) : Storage(label) {}
    basic_string(const Char* s, const MemLabelId& label = kMemString) : Storage(label)
    {
        Storage::assign(s, ops::length(s));
    }
    basic_string(const Char* s, size_t n, const MemLabelId& label = kMemString) : Storage(label)
    {
        Storage::assign(s, n);
    }
    explicit basic_string(view_type s, const MemLabelId& label = kMemString) : Storage(label)
    {
        Storage::assign(s.data(), s.size());
    }
    basic_string(const basic_string& other) : Storage(other.get_memory_label()) { Storage::assign(other); }
    basic_string(const basic_string& other, const MemLabelId& label) : Storage(label) { Storage::assign(other); }
    basic_string(basic_string&& other) noexcept : Storage(other.get_memory_label())
    {
        Storage::assign(std::move(static_cast<Storage&>(other)));
    }
    basic_string(const basic_string& other, size_t pos, size_t n = npos) : Storage(other.get_memory_label())
    {
        Storage::assign(other.data() + pos, other.clip(pos, n));
    }
    basic_string(const basic_string& other, size_t pos, size_t n, const MemLabelId& label) : Storage(label)
    {
        Storage::assign(other.data() + pos, other.clip(pos, n));
    }
    basic_string(view_type s, size_t pos, size_t n, const MemLabelId& label) : Storage(label)
    {
        const view_type part = s.substr(pos, n);
        Storage::assign(part.data(), part.size());
    }
    basic_string(size_t count, Char c, const MemLabelId& label = kMemString) : Storage(label)
    {
        fill(Storage::grow(count), count, c);
        Storage::resize(count);
    }
    // Elements are converted and appended one by one, so the capacity follows push_back.
    template <std::input_iterator It>
    basic_string(It first, It last, const MemLabelId& label = kMemString) : Storage(label)
    {
        for (; first != last; ++first)
            Storage::push_back(Char(*first));
    }
    explicit basic_string(const std::basic_string<Char>& s, const MemLabelId& label = kMemString) : Storage(label)
    {
        Storage::assign(s.data(), s.size());
    }

    // A string referring to characters it does not own; they must outlive it and stay unchanged.
    static basic_string create_from_external(const Char* s, size_t n, const MemLabelId& label = kMemString)
    {
        basic_string result(label);
        result.assign_external(s, n);
        return result;
    }

    ~basic_string() = default;

    // Access. External strings are terminated only if their referenced text is.
    const Char* c_str() const { return Storage::data(); }
    const Char* data() const { return Storage::data(); }
    Char* data() { return Storage::mutable_data(); }
    size_t length() const { return size(); }
    bool empty() const { return size() == 0; }
    size_t max_size() const { return npos; }

    const Char& operator[](size_t i) const { return data()[i]; }
    Char& operator[](size_t i) { return data()[i]; }
    const Char& at(size_t i) const { return data()[i]; }
    Char& at(size_t i) { return data()[i]; }
    const Char& front() const { return data()[0]; }
    Char& front() { return data()[0]; }
    const Char& back() const { return data()[size() - 1]; }
    Char& back() { return data()[size() - 1]; }

    // Mutable iterators take ownership of external characters, so both ends agree.
    iterator begin() { return iterator(data()); }
    iterator end()
    {
        Char* chars = data();
        return iterator(chars + size());
    }
    const_iterator begin() const { return const_iterator(data()); }
    const_iterator end() const { return const_iterator(data() + size()); }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }

    operator view_type() const { return view_type(data(), size()); }
    explicit operator std::basic_string<Char>() const { return std::basic_string<Char>(data(), size()); }

    // Capacity: nothing happens at or below the embedded capacity; the block never shrinks.
    void reserve(size_t n) { Storage::grow(n); }
    void clear() { Storage::clear(); }
    void resize(size_t n) { Storage::resize(n); }
    void resize(size_t n, Char c)
    {
        const size_t old = size();
        Storage::resize(n);
        if (n > old)
            fill(data() + old, n - old, c);
    }

    // Assignment keeps this string's label.
    basic_string& assign(const Char* s)
    {
        Storage::assign(s, ops::length(s));
        return *this;
    }
    basic_string& assign(const Char* s, size_t n)
    {
        Storage::assign(s, n);
        return *this;
    }
    basic_string& assign(view_type s)
    {
        Storage::assign(s.data(), s.size());
        return *this;
    }
    basic_string& assign(const basic_string& other)
    {
        Storage::assign(static_cast<const Storage&>(other));
        return *this;
    }
    basic_string& assign(basic_string&& other)
    {
        Storage::assign(std::move(static_cast<Storage&>(other)));
        return *this;
    }
    basic_string& assign(const basic_string& other, size_t pos, size_t n = npos)
    {
        Storage::assign(other.data() + pos, other.clip(pos, n));
        return *this;
    }
    basic_string& assign(size_t count, Char c)
    {
        Storage::clear();
        resize(count, c);
        return *this;
    }
    template <std::input_iterator It>
    basic_string& assign(It first, It last)
    {
        return assign(basic_string(first, last, get_memory_label()));
    }
    basic_string& assign(const std::basic_string<Char>& s)
    {
        Storage::assign(s.data(), s.size());
        return *this;
    }
    basic_string& assign_external(const Char* s, size_t n)
    {
        Storage::assign_external(s, n);
        return *this;
    }
    basic_string& assign_external(view_type s) { return assign_external(s.data(), s.size()); }

    basic_string& operator=(const basic_string& other) { return assign(other); }
    basic_string& operator=(basic_string&& other) noexcept { return assign(std::move(other)); }
    basic_string& operator=(const Char* s) { return assign(s); }
    basic_string& operator=(view_type s) { return assign(s); }
    basic_string& operator=(Char c) { return assign(&c, 1); }

    basic_string& append(const Char* s)
    {
        Storage::append(s, ops::length(s));
        return *this;
    }
    basic_string& append(const Char* s, size_t n)
    {
        Storage::append(s, n);
        return *this;
    }
    basic_string& append(view_type s)
    {
        Storage::append(s.data(), s.size());
        return *this;
    }
    basic_string& append(const basic_string& other, size_t pos, size_t n = npos)
    {
        Storage::append(other.data() + pos, other.clip(pos, n));
        return *this;
    }
    basic_string& append(size_t count, Char c)
    {
        if (count == 0)
            return *this;
        const size_t old = size();
        Storage::append(nullptr, count);
        fill(data() + old, count, c);
        return *this;
    }
    template <std::input_iterator It>
    basic_string& append(It first, It last)
    {
        // Gathered first, so a range taken from this string stays valid.
        const basic_string part(first, last, kMemTempAlloc);
        return append(part.data(), part.size());
    }
    void push_back(Char c) { Storage::push_back(c); }

    basic_string& operator+=(view_type s) { return append(s); }
    basic_string& operator+=(const Char* s) { return append(s); }
    basic_string& operator+=(Char c)
    {
        push_back(c);
        return *this;
    }

    basic_string& insert(size_t pos, const Char* s) { return replace(pos, 0, s, ops::length(s)); }
    basic_string& insert(size_t pos, const Char* s, size_t n) { return replace(pos, 0, s, n); }
    basic_string& insert(size_t pos, view_type s) { return replace(pos, 0, s.data(), s.size()); }
    basic_string& insert(size_t pos, size_t count, Char c)
    {
        Storage::replace(pos, 0, nullptr, count);
        fill(data() + pos, count, c);
        return *this;
    }

    // The count is clipped to the end of the string.
    basic_string& erase(size_t pos = 0, size_t n = npos)
    {
        Storage::erase(pos, this->clip(pos, n));
        return *this;
    }
    // Returns an iterator to the character now at the first erased position.
    iterator erase(const_iterator first, const_iterator last)
    {
        const size_t pos = size_t(first - cbegin());
        Storage::erase(pos, size_t(last - first));
        return begin() + difference_type(pos);
    }

    // The replaced length is clipped to the end of the string.
    basic_string& replace(size_t pos, size_t len, const Char* s, size_t n)
    {
        Storage::replace(pos, this->clip(pos, len), s, n);
        return *this;
    }
    basic_string& replace(size_t pos, size_t len, const Char* s) { return replace(pos, len, s, ops::length(s)); }
    basic_string& replace(size_t pos, size_t len, view_type s) { return replace(pos, len, s.data(), s.size()); }
    basic_string& replace(size_t pos, size_t len, const basic_string& other, size_t subPos, size_t subLen = npos)
    {
        return replace(pos, len, other.data() + subPos, other.clip(subPos, subLen));
    }
    template <std::input_iterator It>
    basic_string& replace(const_iterator first, const_iterator last, It sourceFirst, It sourceLast)
    {
        const basic_string part(sourceFirst, sourceLast, kMemTempAlloc);
        return replace(size_t(first - cbegin()), size_t(last - first), part.data(), part.size());
    }

    // A new string with this string's label; the count is clipped to the end.
    basic_string substr(size_t pos = 0, size_t n = npos) const { return basic_string(*this, pos, n); }

    void swap(basic_string& other) { Storage::swap(other); }
    friend void swap(basic_string& a, basic_string& b) { a.swap(b); }

    friend bool operator==(const basic_string& a, const basic_string& b) { return view_type(a) == view_type(b); }
    friend bool operator==(const basic_string& a, view_type b) { return view_type(a) == b; }
    friend bool operator==(const basic_string& a, const Char* b) { return view_type(a) == view_type(b); }
    friend std::strong_ordering operator<=>(const basic_string& a, const basic_string& b)
    {
        return view_type(a) <=> view_type(b);
    }
    friend std::strong_ordering operator<=>(const basic_string& a, view_type b) { return view_type(a) <=> b; }
    friend std::strong_ordering operator<=>(const basic_string& a, const Char* b)
    {
        return view_type(a) <=> view_type(b);
    }

    // Results built from a string operand take that string's label.
    friend basic_string operator+(const basic_string& a, const basic_string& b)
    {
        return concat(a.get_memory_label(), a, b);
    }
    friend basic_string operator+(const basic_string& a, view_type b) { return concat(a.get_memory_label(), a, b); }
    friend basic_string operator+(const basic_string& a, const Char* b)
    {
        return concat(a.get_memory_label(), a, view_type(b));
    }
    friend basic_string operator+(const Char* a, const basic_string& b)
    {
        return concat(b.get_memory_label(), view_type(a), b);
    }
    friend basic_string operator+(const basic_string& a, Char b)
    {
        return concat(a.get_memory_label(), a, view_type(&b, 1));
    }
    friend basic_string operator+(Char a, const basic_string& b)
    {
        return concat(b.get_memory_label(), view_type(&a, 1), b);
    }

    // Grown once to the exact total when it exceeds the embedded capacity.
    static basic_string concat(const MemLabelId& label, view_type a, view_type b)
    {
        basic_string result(label);
        const size_t total = a.size() + b.size();
        if (total > Storage::kEmbeddedCapacity)
            result.reserve(total);
        result.assign(a);
        result.append(b);
        return result;
    }

private:
    static void fill(Char* dest, size_t n, Char c)
    {
        for (size_t i = 0; i < n; ++i)
            dest[i] = c;
    }
};

// Results built from views only are temporary strings.
template <typename Char>
basic_string<Char> operator+(basic_string_ref<Char> a, basic_string_ref<Char> b)
{
    return basic_string<Char>::concat(kMemTempAlloc, a, b);
}
template <typename Char>
basic_string<Char> operator+(basic_string_ref<Char> a, const Char* b)
{
    return basic_string<Char>::concat(kMemTempAlloc, a, basic_string_ref<Char>(b));
}
template <typename Char>
basic_string<Char> operator+(const Char* a, basic_string_ref<Char> b)
{
    return basic_string<Char>::concat(kMemTempAlloc, basic_string_ref<Char>(a), b);
}
template <typename Char>
basic_string<Char> operator+(basic_string_ref<Char> a, Char b)
{
    return basic_string<Char>::concat(kMemTempAlloc, a, basic_string_ref<Char>(&b, 1));
}
template <typename Char>
basic_string<Char> operator+(Char a, basic_string_ref<Char> b)
{
    return basic_string<Char>::concat(kMemTempAlloc, basic_string_ref<Char>(&a, 1), b);
}
template <typename Char, typename Storage>
basic_string<Char, Storage> operator+(basic_string_ref<Char> a, const basic_string<Char, Storage>& b)
{
    return basic_string<Char, Storage>::concat(kMemTempAlloc, a, b);
}

typedef basic_string<char> string;
typedef basic_string<wchar_t> wstring;

extern template class StringStorageDefault<char>;
extern template class StringStorageDefault<wchar_t>;
extern template class basic_string<char>;
extern template class basic_string<wchar_t>;
} // namespace core
