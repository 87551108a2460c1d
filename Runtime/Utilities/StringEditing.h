#pragma once
// Edits of engine strings: search and replace, white-space removal, ASCII case conversion, escaping
// of line breaks and of non-printable bytes. Case folding touches "A" to "Z" and "a" to "z" only.
// Functions that return a new string label it kMemTempAlloc (with the current allocation root)
// unless they say otherwise.
#include <cstddef>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Core/Containers/StringRef.h"

// Replaces every non-overlapping occurrence of `find` at or after `start`, left to right; the
// replacement text is not rescanned. An empty `find` changes nothing.
void replace_string(core::string& text, core::string_ref find, core::string_ref replacement, size_t start = 0);

// A copy without the white-space bytes 9 to 13 and 32.
core::string StripAllWhitespace(core::string_ref text);

template <typename Char>
core::basic_string<Char> ToLower(core::basic_string_ref<Char> text)
{
    core::basic_string<Char> result(text, kMemTempAlloc);
    for (Char& c : result)
    {
        if (c >= 'A' && c <= 'Z')
            c = Char(c + ('a' - 'A'));
    }
    return result;
}

// A copy with the source string's label.
template <typename String>
String ToUpper(const String& text)
{
    typedef typename String::value_type Char;
    String result(text);
    for (Char& c : result)
    {
        if (c >= 'a' && c <= 'z')
            c = Char(c - ('a' - 'A'));
    }
    return result;
}

// In place: "\" becomes "\\", a carriage return "\r" and a line feed "\n".
void EncodeStringWithNewlines(core::string& text);
// In place, the inverse. A backslash before any other byte is dropped and the byte kept; a
// backslash at the very end or before a NUL byte is kept.
void DecodeStringWithNewlines(core::string& text);

// Copies printable ASCII (32 to 126) and well-formed UTF-8 sequences; every other byte becomes "%"
// and two upper-case hexadecimal digits.
core::string ConvertNonPrintableCharsToHex(const char* text);
