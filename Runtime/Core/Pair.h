#pragma once
// core::pair: a pair that passes a memory label on to those of its members that take one. Hash
// map and flat map nodes are core::pair<K const, V>, so that a string key or value lives under the
// container's label.
#include <type_traits>
#include <utility>

#include "Runtime/Allocator/MemLabel.h"
#include "Runtime/Utilities/AutoLabelConstructor.h"

namespace core
{
namespace pair_detail
{
// A member that takes a label is built with the label appended to its arguments.
template <typename T, bool TakesLabel, typename... Args>
inline constexpr bool kBuildable =
    TakesLabel ? std::is_constructible_v<T, Args..., const MemLabelId&> : std::is_constructible_v<T, Args...>;

template <typename T, bool TakesLabel, typename... Args>
std::remove_const_t<T> make(const MemLabelId& label, Args&&... args)
{
    if constexpr (TakesLabel)
        return std::remove_const_t<T>(std::forward<Args>(args)..., label);
    else
        return std::remove_const_t<T>(std::forward<Args>(args)...);
}
} // namespace pair_detail

// Selects the constructor that builds `first` from a key and value-initialises `second` (the node
// a map inserts for a missing key).
struct key_and_default_value_t
{
};

template <typename A, typename B, bool ATakesLabel = kConstructsWithLabel<A>,
          bool BTakesLabel = kConstructsWithLabel<B>>
struct base_pair
{
    typedef A first_type;
    typedef B second_type;

    A first;
    B second;

    base_pair() : first(), second() {}
    explicit base_pair(const MemLabelId& label)
        : first(pair_detail::make<A, ATakesLabel>(label)), second(pair_detail::make<B, BTakesLabel>(label))
    {
    }

    template <typename U1, typename U2>
    requires(std::is_constructible_v<A, U1&&>&& std::is_constructible_v<B, U2&&>) base_pair(U1&& a, U2&& b)
        : first(std::forward<U1>(a)), second(std::forward<U2>(b))
    {
    }
    template <typename U1, typename U2>
    requires(pair_detail::kBuildable<A, ATakesLabel, U1&&>&& pair_detail::kBuildable<B, BTakesLabel, U2&&>)
        base_pair(U1&& a, U2&& b, const MemLabelId& label)
        : first(pair_detail::make<A, ATakesLabel>(label, std::forward<U1>(a))),
          second(pair_detail::make<B, BTakesLabel>(label, std::forward<U2>(b)))
    {
    }

    template <typename U>
    base_pair(key_and_default_value_t, U&& a) : first(std::forward<U>(a)), second()
    {
    }
    template <typename U>
    base_pair(key_and_default_value_t, U&& a, const MemLabelId& label)
        : first(pair_detail::make<A, ATakesLabel>(label, std::forward<U>(a))),
          second(pair_detail::make<B, BTakesLabel>(label))
    {
    }

    // Each member copies itself by its own rules (a string keeps the source's label).
    base_pair(const base_pair&) = default;
    base_pair(base_pair&&) = default;
    base_pair(const base_pair& other, const MemLabelId& label)
        : first(pair_detail::make<A, ATakesLabel>(label, other.first)),
          second(pair_detail::make<B, BTakesLabel>(label, other.second))
    {
    }

    base_pair& operator=(const base_pair&) = default;
    base_pair& operator=(base_pair&&) = default;

    void swap(base_pair& other)
    {
        using std::swap;
        swap(first, other.first);
        swap(second, other.second);
    }

    friend bool operator==(const base_pair& a, const base_pair& b)
    {
        return a.first == b.first && a.second == b.second;
    }
    friend bool operator!=(const base_pair& a, const base_pair& b) { return !(a == b); }
    // Lexicographic: the seconds decide only when neither first is less than the other.
    friend bool operator<(const base_pair& a, const base_pair& b)
    {
        if (a.first < b.first)
            return true;
        if (b.first < a.first)
            return false;
        return a.second < b.second;
    }
    friend bool operator>(const base_pair& a, const base_pair& b) { return b < a; }
    friend bool operator<=(const base_pair& a, const base_pair& b) { return !(b < a); }
    friend bool operator>=(const base_pair& a, const base_pair& b) { return !(a < b); }
    friend void swap(base_pair& a, base_pair& b) { a.swap(b); }
};

// `TakesLabel` is true when either member takes a label; only then does the pair itself offer the
// label-taking constructors, so that containers pass it their label.
template <typename A, typename B, bool TakesLabel = kConstructsWithLabel<A> || kConstructsWithLabel<B>>
struct pair : base_pair<A, B>
{
    typedef base_pair<A, B> base;

    template <typename U>
    static constexpr bool kIsTag = std::is_same_v<std::remove_cvref_t<U>, key_and_default_value_t>;

    pair() = default;
    explicit pair(const MemLabelId& label) requires TakesLabel : base(label) {}

    template <typename U1, typename U2>
    requires(!kIsTag<U1> && std::is_constructible_v<A, U1&&> && std::is_constructible_v<B, U2&&>) pair(U1&& a, U2&& b)
        : base(std::forward<U1>(a), std::forward<U2>(b))
    {
    }
    template <typename U1, typename U2>
    requires(TakesLabel && !kIsTag<U1> && std::is_constructible_v<base, U1&&, U2&&, const MemLabelId&>)
        pair(U1&& a, U2&& b, const MemLabelId& label)
        : base(std::forward<U1>(a), std::forward<U2>(b), label)
    {
    }

    template <typename U>
    pair(key_and_default_value_t tag, U&& a) : base(tag, std::forward<U>(a))
    {
    }
    template <typename U>
    requires TakesLabel pair(key_and_default_value_t tag, U&& a, const MemLabelId& label)
        : base(tag, std::forward<U>(a), label)
    {
    }

    pair(const pair&) = default;
    pair(pair&&) = default;
    pair(const pair& other, const MemLabelId& label) requires TakesLabel : base(other, label) {}

    pair& operator=(const pair&) = default;
    pair& operator=(pair&&) = default;
};

} // namespace core
