#include "Runtime/Utilities/StringEditing.h"

#include <cstdint>
#include <cstring>

namespace
{
bool IsWhitespace(char c)
{
    return c == ' ' || (c >= 9 && c <= 13);
}

bool IsContinuation(unsigned char c)
{
    return c >= 0x80 && c <= 0xBF;
}

// Length of the well-formed UTF-8 sequence at `p`, or 0. Five- and six-byte forms are accepted
// when they are not over-long. Stops at the terminating NUL, which is never a continuation byte.
size_t WellFormedSequenceLength(const unsigned char* p)
{
    size_t length;
    uint32_t value;
    uint32_t minimum;
    const unsigned char lead = p[0];
    if (lead >= 0xC2 && lead <= 0xDF)
    {
        length = 2;
        value = lead & 0x1F;
        minimum = 0x80;
    }
    else if (lead >= 0xE0 && lead <= 0xEF)
    {
        length = 3;
        value = lead & 0x0F;
        minimum = 0x800;
    }
    else if (lead >= 0xF0 && lead <= 0xF7)
    {
        length = 4;
        value = lead & 0x07;
        minimum = 0x10000;
    }
    else if (lead >= 0xF8 && lead <= 0xFB)
    {
        length = 5;
        value = lead & 0x03;
        minimum = 0x200000;
    }
    else if (lead >= 0xFC && lead <= 0xFD)
    {
        length = 6;
        value = lead & 0x01;
        minimum = 0x4000000;
    }
    else
    {
        return 0;
    }

    for (size_t i = 1; i < length; ++i)
    {
        if (!IsContinuation(p[i]))
            return 0;
        value = (value << 6) | (p[i] & 0x3F);
    }
    if (value < minimum)
        return 0;
    if (length == 3 && ((value >= 0xD800 && value <= 0xDFFF) || value == 0xFFFE || value == 0xFFFF))
        return 0;
    return length;
}

// Replaces single bytes in place: the common one-character case needs no search machinery.
void ReplaceBytes(core::string& text, char find, char replacement, size_t start)
{
    for (size_t i = start; i < text.size(); ++i)
    {
        if (text[i] == find)
            text[i] = replacement;
    }
}
} // namespace

void replace_string(core::string& text, core::string_ref find, core::string_ref replacement, size_t start)
{
    if (find.empty() || start >= text.size())
        return;

    if (find.size() == 1 && replacement.size() == 1)
    {
        ReplaceBytes(text, find[0], replacement[0], start);
        return;
    }

    if (find.size() == replacement.size())
    {
        for (size_t pos = text.find(find, start); pos != core::string::npos; pos = text.find(find, pos + find.size()))
        {
            std::memcpy(text.data() + pos, replacement.data(), replacement.size());
        }
        return;
    }

    size_t pos = text.find(find, start);
    if (pos == core::string::npos)
        return;
    core::string result(kMemTempAlloc);
    result.reserve(text.size());
    size_t copied = 0;
    for (; pos != core::string::npos; pos = text.find(find, pos + find.size()))
    {
        result.append(text.data() + copied, pos - copied);
        result.append(replacement);
        copied = pos + find.size();
    }
    result.append(text.data() + copied, text.size() - copied);
    text.assign(result);
}

core::string StripAllWhitespace(core::string_ref text)
{
    core::string result(kMemTempAlloc);
    result.reserve(text.size());
    for (char c : text)
    {
        if (!IsWhitespace(c))
            result.push_back(c);
    }
    return result;
}

void EncodeStringWithNewlines(core::string& text)
{
    size_t extra = 0;
    for (char c : text)
    {
        if (c == '\\' || c == '\r' || c == '\n')
            ++extra;
    }
    if (extra == 0)
        return;

    // Rewritten from the back so that every byte moves once.
    size_t read = text.size();
    text.resize(text.size() + extra);
    size_t write = text.size();
    while (read > 0)
    {
        const char c = text[--read];
        if (c == '\\' || c == '\r' || c == '\n')
        {
            text[--write] = c == '\\' ? '\\' : (c == '\r' ? 'r' : 'n');
            text[--write] = '\\';
        }
        else
        {
            text[--write] = c;
        }
    }
}

void DecodeStringWithNewlines(core::string& text)
{
    size_t write = 0;
    const size_t size = text.size();
    for (size_t read = 0; read < size; ++read)
    {
        char c = text[read];
        if (c == '\\' && read + 1 < size && text[read + 1] != '\0')
        {
            c = text[++read];
            if (c == 'n')
                c = '\n';
            else if (c == 'r')
                c = '\r';
        }
        text[write++] = c;
    }
    text.resize(write);
}

core::string ConvertNonPrintableCharsToHex(const char* text)
{
    static const char kHexDigits[] = "0123456789ABCDEF";
    core::string result(kMemTempAlloc);
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    const unsigned char* run = p;
    while (*p != 0)
    {
        size_t length = (*p >= 32 && *p <= 126) ? 1 : WellFormedSequenceLength(p);
        if (length != 0)
        {
            p += length;
            continue;
        }
        result.append(reinterpret_cast<const char*>(run), size_t(p - run));
        const char escape[3] = {'%', kHexDigits[*p >> 4], kHexDigits[*p & 0xF]};
        result.append(escape, 3);
        run = ++p;
    }
    result.append(reinterpret_cast<const char*>(run), size_t(p - run));
    return result;
}
