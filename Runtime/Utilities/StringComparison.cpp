#include "Runtime/Utilities/StringComparison.h"

#include <climits>
#include <cstdint>
#include <cstring>

namespace
{
inline unsigned char Unit(char c)
{
    return static_cast<unsigned char>(c);
}

inline unsigned char FoldUnit(char c)
{
    const unsigned char u = Unit(c);
    return u >= 'A' && u <= 'Z' ? static_cast<unsigned char>(u + ('a' - 'A')) : u;
}

template <unsigned char (*Fold)(char)>
int CompareAtMost(const char* a, const char* b, size_t n)
{
    for (size_t i = 0; i < n; ++i)
    {
        const int difference = int(Fold(a[i])) - int(Fold(b[i]));
        if (difference != 0 || a[i] == '\0')
            return difference;
    }
    return 0;
}

template <unsigned char (*Fold)(char)>
bool EqualsRef(core::string_ref a, const char* b)
{
    for (size_t i = 0; i < a.size(); ++i)
    {
        if (b[i] == '\0' || Fold(a[i]) != Fold(b[i]))
            return false;
    }
    return b[a.size()] == '\0';
}

template <unsigned char (*Fold)(char)>
bool SameBytes(const char* a, const char* b, size_t n)
{
    for (size_t i = 0; i < n; ++i)
    {
        if (Fold(a[i]) != Fold(b[i]))
            return false;
    }
    return true;
}

template <unsigned char (*Fold)(char)>
bool BeginsWithC(const char* text, const char* prefix)
{
    for (; *prefix != '\0'; ++text, ++prefix)
    {
        if (*text == '\0' || Fold(*text) != Fold(*prefix))
            return false;
    }
    return true;
}

// Differences of lengths may not fit an int; the sign is what matters.
inline int ClampToInt(int64_t value)
{
    return value < INT_MIN ? INT_MIN : value > INT_MAX ? INT_MAX : int(value);
}

// One token of the semi-numeric order: its key and, for numbers, the count of significant digits.
struct SemiNumericToken
{
    int key;
    size_t digits;
};

constexpr int kLetterKeyOffset = 2147483391;
constexpr size_t kMaxTokenDigits = 8;

inline bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

class SemiNumericReader
{
public:
    explicit SemiNumericReader(const char* text) : m_Begin(text), m_Position(text) {}

    size_t Offset() const { return size_t(m_Position - m_Begin); }

    SemiNumericToken Next()
    {
        const unsigned char c = Unit(*m_Position);
        if (IsDigit(char(c)))
            return ReadNumber();
        m_Continuing = false;
        if (c == 0)
            return {0, 0};
        ++m_Position;
        if (c < '0')
            return {int(c), 0};
        return {int(FoldUnit(char(c))) + kLetterKeyOffset, 0};
    }

private:
    // A run of more than 8 significant digits is split: the continuation keeps its zeros and
    // accumulates from 1, so its length stays part of its value.
    SemiNumericToken ReadNumber()
    {
        int value = 0;
        if (m_Continuing)
            value = 1;
        else
        {
            while (*m_Position == '0')
                ++m_Position;
        }
        size_t digits = 0;
        while (IsDigit(m_Position[digits]))
            ++digits;
        const size_t taken = digits < kMaxTokenDigits ? digits : kMaxTokenDigits;
        for (size_t i = 0; i < taken; ++i)
            value = value * 10 + (m_Position[i] - '0');
        m_Position += taken;
        m_Continuing = digits > taken;
        return {value + '0', digits};
    }

    const char* m_Begin;
    const char* m_Position;
    bool m_Continuing = false;
};
} // namespace

int StrCmp(const char* a, const char* b)
{
    for (; *a != '\0' && *a == *b; ++a, ++b)
    {
    }
    return int(Unit(*a)) - int(Unit(*b));
}

int StrICmp(const char* a, const char* b)
{
    for (; *a != '\0' && FoldUnit(*a) == FoldUnit(*b); ++a, ++b)
    {
    }
    return int(FoldUnit(*a)) - int(FoldUnit(*b));
}

int StrNCmp(const char* a, const char* b, size_t n)
{
    return CompareAtMost<Unit>(a, b, n);
}

int StrNICmp(const char* a, const char* b, size_t n)
{
    return CompareAtMost<FoldUnit>(a, b, n);
}

bool StrEquals(const char* a, const char* b)
{
    return StrCmp(a, b) == 0;
}

bool StrIEquals(const char* a, const char* b)
{
    return StrICmp(a, b) == 0;
}

bool StrEquals(core::string_ref a, const char* b)
{
    return EqualsRef<Unit>(a, b);
}

bool StrIEquals(core::string_ref a, const char* b)
{
    return EqualsRef<FoldUnit>(a, b);
}

bool BeginsWith(const char* text, const char* prefix)
{
    return BeginsWithC<Unit>(text, prefix);
}

bool BeginsWithCaseInsensitive(const char* text, const char* prefix)
{
    return BeginsWithC<FoldUnit>(text, prefix);
}

bool BeginsWith(core::string_ref text, core::string_ref prefix)
{
    return prefix.size() <= text.size() && SameBytes<Unit>(text.data(), prefix.data(), prefix.size());
}

bool BeginsWithCaseInsensitive(core::string_ref text, core::string_ref prefix)
{
    return prefix.size() <= text.size() && SameBytes<FoldUnit>(text.data(), prefix.data(), prefix.size());
}

bool BeginsWith(const char* text, char c)
{
    return *text != '\0' && *text == c;
}

bool BeginsWithCaseInsensitive(const char* text, char c)
{
    return *text != '\0' && FoldUnit(*text) == FoldUnit(c);
}

bool BeginsWith(const core::string& text, char c)
{
    return !text.empty() && text[0] == c;
}

bool BeginsWithCaseInsensitive(const core::string& text, char c)
{
    return !text.empty() && FoldUnit(text[0]) == FoldUnit(c);
}

bool EndsWith(const char* text, char c)
{
    const size_t length = strlen(text);
    return length != 0 && text[length - 1] == c;
}

bool EndsWithCaseInsensitive(const char* text, char c)
{
    const size_t length = strlen(text);
    return length != 0 && FoldUnit(text[length - 1]) == FoldUnit(c);
}

bool EndsWith(const core::string& text, char c)
{
    return !text.empty() && text.back() == c;
}

bool EndsWithCaseInsensitive(const core::string& text, char c)
{
    return !text.empty() && FoldUnit(text.back()) == FoldUnit(c);
}

bool EndsWith(const char* text, size_t textLength, const char* suffix, size_t suffixLength)
{
    return suffixLength <= textLength && SameBytes<Unit>(text + textLength - suffixLength, suffix, suffixLength);
}

bool EndsWithCaseInsensitive(const char* text, size_t textLength, const char* suffix, size_t suffixLength)
{
    return suffixLength <= textLength && SameBytes<FoldUnit>(text + textLength - suffixLength, suffix, suffixLength);
}

bool EndsWith(core::string_ref text, core::string_ref suffix)
{
    return EndsWith(text.data(), text.size(), suffix.data(), suffix.size());
}

bool EndsWithCaseInsensitive(core::string_ref text, core::string_ref suffix)
{
    return EndsWithCaseInsensitive(text.data(), text.size(), suffix.data(), suffix.size());
}

const char* StrStr(const char* text, const char* pattern)
{
    return strstr(text, pattern);
}

const char* StrNStr(const char* text, const char* pattern, size_t n)
{
    const size_t patternLength = strlen(pattern);
    if (patternLength == 0)
        return text;
    for (size_t i = 0; text[i] != '\0' && patternLength <= n && i <= n - patternLength; ++i)
    {
        // A mismatch at the text's NUL ends the comparison, so nothing is read beyond it.
        if (strncmp(text + i, pattern, patternLength) == 0)
            return text + i;
    }
    return nullptr;
}

const char* StrIStr(const char* text, const char* pattern)
{
    if (pattern == nullptr || *pattern == '\0')
        return text;
    for (; *text != '\0'; ++text)
    {
        if (BeginsWithC<FoldUnit>(text, pattern))
            return text;
    }
    return nullptr;
}

int SemiNumericCompare(const char* a, const char* b)
{
    SemiNumericReader readerA(a);
    SemiNumericReader readerB(b);
    for (;;)
    {
        const SemiNumericToken tokenA = readerA.Next();
        const SemiNumericToken tokenB = readerB.Next();
        if (tokenA.digits != 0 && tokenB.digits != 0 && tokenA.digits != tokenB.digits)
            return ClampToInt(int64_t(tokenA.digits) - int64_t(tokenB.digits));
        if (tokenA.key != tokenB.key)
            return tokenA.key - tokenB.key;
        if (tokenA.key == 0)
            return ClampToInt(int64_t(readerB.Offset()) - int64_t(readerA.Offset()));
    }
}
