#include "Runtime/Math/HtmlColor.h"

#include <cstdint>

#include "Runtime/Core/Containers/StringRef.h"
#include "Runtime/Utilities/StringComparison.h"
#include "Runtime/Utilities/StringParsing.h"

const char* const kFormattingHTMLColorStrings[kHTMLColorCount] = {
    "red",     "cyan",  "blue",   "darkblue", "lightblue", "purple",  "yellow",      "lime",
    "fuchsia", "white", "silver", "grey",     "black",     "orange",  "brown",       "maroon",
    "green",   "olive", "navy",   "teal",     "aqua",      "magenta", "transparent",
};

const ColorRGBA32 kFormattingHTMLColorValues[kHTMLColorCount] = {
    ColorRGBA32(255, 0, 0, 255),     ColorRGBA32(0, 255, 255, 255),   ColorRGBA32(0, 0, 255, 255),
    ColorRGBA32(0, 0, 139, 255),     ColorRGBA32(173, 216, 230, 255), ColorRGBA32(128, 0, 128, 255),
    ColorRGBA32(255, 255, 0, 255),   ColorRGBA32(0, 255, 0, 255),     ColorRGBA32(255, 0, 255, 255),
    ColorRGBA32(255, 255, 255, 255), ColorRGBA32(192, 192, 192, 255), ColorRGBA32(128, 128, 128, 255),
    ColorRGBA32(0, 0, 0, 255),       ColorRGBA32(255, 165, 0, 255),   ColorRGBA32(165, 42, 42, 255),
    ColorRGBA32(128, 0, 0, 255),     ColorRGBA32(0, 128, 0, 255),     ColorRGBA32(128, 128, 0, 255),
    ColorRGBA32(0, 0, 128, 255),     ColorRGBA32(0, 128, 128, 255),   ColorRGBA32(0, 255, 255, 255),
    ColorRGBA32(255, 0, 255, 255),   ColorRGBA32(0, 0, 0, 0),
};

namespace
{
bool IsHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

bool ParseHexColor(const core::string& text, ColorRGBA32& out)
{
    const size_t length = text.size();
    if (length >= 10)
        return false;
    for (size_t i = 1; i < length; ++i)
        if (!IsHexDigit(text[i]))
            return false;

    const char* digits = text.c_str() + 1;
    size_t digitCount = length - 1;
    // The short forms: each digit stands for a pair of equal digits.
    char doubled[8];
    if (length == 4 || length == 5)
    {
        for (size_t i = 0; i < digitCount; ++i)
            doubled[2 * i] = doubled[2 * i + 1] = digits[i];
        digits = doubled;
        digitCount *= 2;
    }
    else if (length != 7 && length != 9)
        return false;

    uint8_t bytes[4] = {255, 255, 255, 255};
    HexStringToBytes(core::string_ref(digits, digitCount), digitCount / 2, bytes);
    out = ColorRGBA32(bytes[0], bytes[1], bytes[2], bytes[3]);
    return true;
}
} // namespace

bool TryParseHtmlColor(const core::string& text, ColorRGBA32& out)
{
    out = ColorRGBA32(255, 255, 255, 255);
    if (!text.empty() && text[0] == '#')
        return ParseHexColor(text, out);
    for (int i = 0; i < kHTMLColorCount; ++i)
    {
        if (StrICmp(text.c_str(), kFormattingHTMLColorStrings[i]) == 0)
        {
            out = kFormattingHTMLColorValues[i];
            return true;
        }
    }
    return false;
}
