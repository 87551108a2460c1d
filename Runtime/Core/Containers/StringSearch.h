#pragma once
// The read-only interface shared by core::basic_string and core::basic_string_ref: searching and
// comparing. Derived provides data() const and size(); every member works on those characters.
#include "Runtime/Core/Containers/StringOperations.h"

namespace core
{
template <typename Char>
class basic_string_ref;

namespace detail
{
template <typename Derived, typename Char>
class string_search
{
    typedef basic_string_operations<Char> ops;
    typedef basic_string_ref<Char> view_type;

public:
    size_t find(view_type s, size_t pos = 0) const { return find(s.data(), pos, s.size()); }
    size_t find(const Char* s, size_t pos = 0) const { return find(s, pos, ops::length(s)); }
    size_t find(const Char* s, size_t pos, size_t n) const
    {
        return ops::find(text(), count(), s, pos, n, kComparisonCaseSensitive);
    }
    size_t find(Char c, size_t pos = 0) const { return ops::find(text(), count(), c, pos, kComparisonCaseSensitive); }

    size_t find_case_insensitive(view_type s, size_t pos = 0) const
    {
        return find_case_insensitive(s.data(), pos, s.size());
    }
    size_t find_case_insensitive(const Char* s, size_t pos = 0) const
    {
        return find_case_insensitive(s, pos, ops::length(s));
    }
    size_t find_case_insensitive(const Char* s, size_t pos, size_t n) const
    {
        return ops::find(text(), count(), s, pos, n, kComparisonIgnoreCase);
    }
    size_t find_case_insensitive(Char c, size_t pos = 0) const
    {
        return ops::find(text(), count(), c, pos, kComparisonIgnoreCase);
    }

    size_t rfind(view_type s, size_t pos = ops::npos) const { return rfind(s.data(), pos, s.size()); }
    size_t rfind(const Char* s, size_t pos = ops::npos) const { return rfind(s, pos, ops::length(s)); }
    size_t rfind(const Char* s, size_t pos, size_t n) const { return ops::rfind(text(), count(), s, pos, n); }
    size_t rfind(Char c, size_t pos = ops::npos) const { return ops::find_last(text(), count(), &c, pos, 1, true); }

    size_t find_first_of(view_type set, size_t pos = 0) const { return find_first_of(set.data(), pos, set.size()); }
    size_t find_first_of(const Char* set, size_t pos = 0) const { return find_first_of(set, pos, ops::length(set)); }
    size_t find_first_of(const Char* set, size_t pos, size_t n) const
    {
        return ops::find_first(text(), count(), set, pos, n, true);
    }
    size_t find_first_of(Char c, size_t pos = 0) const { return ops::find_first(text(), count(), &c, pos, 1, true); }

    size_t find_first_not_of(view_type set, size_t pos = 0) const
    {
        return find_first_not_of(set.data(), pos, set.size());
    }
    size_t find_first_not_of(const Char* set, size_t pos = 0) const
    {
        return find_first_not_of(set, pos, ops::length(set));
    }
    size_t find_first_not_of(const Char* set, size_t pos, size_t n) const
    {
        return ops::find_first(text(), count(), set, pos, n, false);
    }
    size_t find_first_not_of(Char c, size_t pos = 0) const
    {
        return ops::find_first(text(), count(), &c, pos, 1, false);
    }

    size_t find_last_of(view_type set, size_t pos = ops::npos) const
    {
        return find_last_of(set.data(), pos, set.size());
    }
    size_t find_last_of(const Char* set, size_t pos = ops::npos) const
    {
        return find_last_of(set, pos, ops::length(set));
    }
    size_t find_last_of(const Char* set, size_t pos, size_t n) const
    {
        return ops::find_last(text(), count(), set, pos, n, true);
    }
    size_t find_last_of(Char c, size_t pos = ops::npos) const
    {
        return ops::find_last(text(), count(), &c, pos, 1, true);
    }

    size_t find_last_not_of(view_type set, size_t pos = ops::npos) const
    {
        return find_last_not_of(set.data(), pos, set.size());
    }
    size_t find_last_not_of(const Char* set, size_t pos = ops::npos) const
    {
        return find_last_not_of(set, pos, ops::length(set));
    }
    size_t find_last_not_of(const Char* set, size_t pos, size_t n) const
    {
        return ops::find_last(text(), count(), set, pos, n, false);
    }
    size_t find_last_not_of(Char c, size_t pos = ops::npos) const
    {
        return ops::find_last(text(), count(), &c, pos, 1, false);
    }

    int compare(view_type other, ComparisonType type = kComparisonCaseSensitive) const
    {
        return ops::compare(text(), count(), other.data(), other.size(), type);
    }
    int compare(const Char* other, ComparisonType type = kComparisonCaseSensitive) const
    {
        return ops::compare(text(), count(), other, type);
    }
    // Substring forms compare characters pos to pos + min(n, size - pos).
    int compare(size_t pos, size_t n, view_type other, ComparisonType type = kComparisonCaseSensitive) const
    {
        return ops::compare(text() + pos, clip(pos, n), other.data(), other.size(), type);
    }
    int compare(size_t pos, size_t n, const Char* other, ComparisonType type = kComparisonCaseSensitive) const
    {
        return ops::compare(text() + pos, clip(pos, n), other, type);
    }

protected:
    // Characters available from pos when n are wanted.
    size_t clip(size_t pos, size_t n) const
    {
        const size_t rest = count() - pos;
        return n < rest ? n : rest;
    }

private:
    const Char* text() const { return static_cast<const Derived&>(*this).data(); }
    size_t count() const { return static_cast<const Derived&>(*this).size(); }
};
} // namespace detail
} // namespace core
