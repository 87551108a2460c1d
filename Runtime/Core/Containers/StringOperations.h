#pragma once
// Character algorithms shared by the engine string and its view: comparing, prefix tests and
// searching over (pointer, size) ranges. Code units are compared as unsigned values, so the
// order matches std::char_traits for char and stays well defined for wchar_t.
#include <bit>
#include <cctype>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>

namespace core
{
enum ComparisonType
{
    kComparisonCaseSensitive = 0,
    kComparisonIgnoreCase = 1,
};

template <typename Char>
struct basic_string_operations
{
    typedef std::make_unsigned_t<Char> unit_type;
    static constexpr size_t npos = ~size_t(0);

    // tolower is only defined for unsigned char values; wider code units fold to themselves.
    static unit_type fold(Char c)
    {
        const unit_type u = unit_type(c);
        if constexpr (sizeof(Char) == 1)
            return unit_type(std::tolower(u));
        else
            return u <= 0xFF ? unit_type(std::tolower(int(u))) : u;
    }

    static unit_type unit(Char c, ComparisonType type)
    {
        return type == kComparisonIgnoreCase ? fold(c) : unit_type(c);
    }

    // Differences of wide code units or sizes may not fit an int; the sign is what matters.
    static int clamp_to_int(int64_t value)
    {
        return value < INT_MIN ? INT_MIN : value > INT_MAX ? INT_MAX : int(value);
    }

    // The library length lets the compiler fold the length of literals.
    static size_t length(const Char* s) { return std::char_traits<Char>::length(s); }

    static bool equal(const Char* a, const Char* b, size_t n, ComparisonType type)
    {
        // Exact equality is equality of the bytes: the library compares them many at a time.
        if (type == kComparisonCaseSensitive)
            return n == 0 || memcmp(a, b, n * sizeof(Char)) == 0;
        for (size_t i = 0; i < n; ++i)
        {
            if (unit(a[i], type) != unit(b[i], type))
                return false;
        }
        return true;
    }

    // The first position below n where the code units differ, or n: eight bytes at a time.
    static size_t first_difference(const Char* a, const Char* b, size_t n)
    {
        size_t i = 0;
        if constexpr (std::endian::native == std::endian::little)
        {
            for (; i + sizeof(uint64_t) <= n; i += sizeof(uint64_t))
            {
                uint64_t wa, wb;
                memcpy(&wa, a + i, sizeof(wa));
                memcpy(&wb, b + i, sizeof(wb));
                if (wa != wb)
                    return i + size_t(__builtin_ctzll(wa ^ wb) / CHAR_BIT); // the lowest byte comes first
            }
        }
        while (i < n && a[i] == b[i])
            ++i;
        return i;
    }

    // The sign of the case-sensitive compare, which is all that ordering needs: memcmp orders
    // bytes as unsigned values, as compare does.
    static int order(const Char* a, size_t aSize, const Char* b, size_t bSize)
    {
        if constexpr (sizeof(Char) == 1)
        {
            const size_t common = aSize < bSize ? aSize : bSize;
            if (const int bytes = common == 0 ? 0 : memcmp(a, b, common))
                return bytes;
            return (aSize > bSize) - (aSize < bSize);
        }
        else
        {
            return compare(a, aSize, b, bSize, kComparisonCaseSensitive);
        }
    }

    static int compare(const Char* a, size_t aSize, const Char* b, size_t bSize, ComparisonType type)
    {
        const size_t common = aSize < bSize ? aSize : bSize;
        if constexpr (sizeof(Char) == 1)
        {
            // memcmp tells whether the common part differs; only then is the difference located.
            if (type == kComparisonCaseSensitive)
            {
                if (common == 0 || memcmp(a, b, common) == 0)
                    return clamp_to_int(int64_t(aSize) - int64_t(bSize));
                const size_t i = first_difference(a, b, common);
                return int(unit_type(a[i])) - int(unit_type(b[i]));
            }
        }
        for (size_t i = 0; i < common; ++i)
        {
            const unit_type ua = unit(a[i], type);
            const unit_type ub = unit(b[i], type);
            if (ua != ub)
                return clamp_to_int(int64_t(ua) - int64_t(ub));
        }
        return clamp_to_int(int64_t(aSize) - int64_t(bSize));
    }

    // Against a NUL-terminated text: the C string is never read past its terminator.
    static int compare(const Char* a, size_t aSize, const Char* cString, ComparisonType type)
    {
        for (size_t i = 0;; ++i)
        {
            const unit_type ub = unit(cString[i], type);
            if (i == aSize)
                return clamp_to_int(-int64_t(ub)); // the sized text ends first
            const unit_type ua = unit(a[i], type);
            if (ua != ub)
                return clamp_to_int(int64_t(ua) - int64_t(ub));
            if (ub == 0)
                return 1; // the C string ends at a NUL inside the sized text
        }
    }

    static bool starts_with(const Char* text, size_t textSize, const Char* prefix, size_t prefixSize,
                            ComparisonType type)
    {
        return prefixSize <= textSize && equal(text, prefix, prefixSize, type);
    }

    static bool starts_with(const Char* text, size_t textSize, const Char* cPrefix, ComparisonType type)
    {
        for (size_t i = 0; cPrefix[i] != Char(0); ++i)
        {
            if (i == textSize || unit(text[i], type) != unit(cPrefix[i], type))
                return false;
        }
        return true;
    }

    static bool ends_with(const Char* text, size_t textSize, const Char* suffix, size_t suffixSize, ComparisonType type)
    {
        return suffixSize <= textSize && equal(text + textSize - suffixSize, suffix, suffixSize, type);
    }

    static bool ends_with(const Char* text, size_t textSize, const Char* cSuffix, ComparisonType type)
    {
        return ends_with(text, textSize, cSuffix, length(cSuffix), type);
    }

    static size_t find(const Char* text, size_t size, const Char* s, size_t pos, size_t n, ComparisonType type)
    {
        if (n == 0)
            return pos;
        if (n > size || pos > size - n)
            return npos;
        for (size_t i = pos, last = size - n; i <= last; ++i)
        {
            if (equal(text + i, s, n, type))
                return i;
        }
        return npos;
    }

    static size_t find(const Char* text, size_t size, Char c, size_t pos, ComparisonType type)
    {
        const unit_type wanted = unit(c, type);
        for (size_t i = pos; i < size; ++i)
        {
            if (unit(text[i], type) == wanted)
                return i;
        }
        return npos;
    }

    static size_t rfind(const Char* text, size_t size, const Char* s, size_t pos, size_t n)
    {
        if (n == 0)
            return pos < size ? pos : size;
        if (size < n)
            return npos;
        for (size_t i = pos < size - n ? pos : size - n;; --i)
        {
            if (equal(text + i, s, n, kComparisonCaseSensitive))
                return i;
            if (i == 0)
                return npos;
        }
    }

    static bool contains(const Char* set, size_t setSize, Char c)
    {
        for (size_t i = 0; i < setSize; ++i)
        {
            if (set[i] == c)
                return true;
        }
        return false;
    }

    // First position at or after pos whose character is (inSet) or is not (!inSet) in the set.
    static size_t find_first(const Char* text, size_t size, const Char* set, size_t pos, size_t setSize, bool inSet)
    {
        for (size_t i = pos; i < size; ++i)
        {
            if (contains(set, setSize, text[i]) == inSet)
                return i;
        }
        return npos;
    }

    // Last position at or before min(pos, size - 1) whose character is (inSet) or is not in the set.
    static size_t find_last(const Char* text, size_t size, const Char* set, size_t pos, size_t setSize, bool inSet)
    {
        if (size == 0)
            return npos;
        for (size_t i = pos < size - 1 ? pos : size - 1;; --i)
        {
            if (contains(set, setSize, text[i]) == inSet)
                return i;
            if (i == 0)
                return npos;
        }
    }
};
} // namespace core
