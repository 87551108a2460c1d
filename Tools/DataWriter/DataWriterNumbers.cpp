#include "Tools/DataWriter/DataWriterNumbers.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace
{
// The magnitude of an integer without its sign; false unless every character is a digit of its base.
bool ParseMagnitude(const char* digits, uint64_t& magnitude)
{
    int base = 10;
    if (digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X'))
    {
        base = 16;
        digits += 2;
    }
    // strtoull would take blanks and a sign of its own.
    if (*digits == '\0' || *digits == '+' || *digits == '-')
        return false;
    char* end = nullptr;
    errno = 0;
    magnitude = strtoull(digits, &end, base);
    return errno == 0 && *end == '\0';
}

const char* SkipSign(const std::string& word, bool& negative)
{
    negative = !word.empty() && word[0] == '-';
    return word.c_str() + (!word.empty() && (word[0] == '-' || word[0] == '+') ? 1 : 0);
}
} // namespace

bool ParseSignedWord(const std::string& word, int64_t minimum, int64_t maximum, int64_t& value)
{
    bool negative = false;
    uint64_t magnitude = 0;
    if (!ParseMagnitude(SkipSign(word, negative), magnitude))
        return false;
    if (negative)
    {
        // -INT64_MIN does not fit in 64 signed bits: compare magnitudes unsigned.
        if (minimum > 0 || magnitude > uint64_t(0) - uint64_t(minimum))
            return false;
        value = int64_t(uint64_t(0) - magnitude);
        return true;
    }
    if (maximum < 0 || magnitude > uint64_t(maximum))
        return false;
    value = int64_t(magnitude);
    return true;
}

bool ParseUnsignedWord(const std::string& word, uint64_t maximum, uint64_t& value)
{
    bool negative = false;
    uint64_t magnitude = 0;
    if (!ParseMagnitude(SkipSign(word, negative), magnitude) || (negative && magnitude != 0) || magnitude > maximum)
        return false;
    value = magnitude;
    return true;
}

bool ParseFloatingWord(const std::string& word, double& value)
{
    if (word.empty())
        return false;
    char* end = nullptr;
    errno = 0;
    value = strtod(word.c_str(), &end);
    // A finite number too large for a double is refused rather than turned into an infinity.
    return *end == '\0' && !(errno == ERANGE && std::isinf(value));
}
