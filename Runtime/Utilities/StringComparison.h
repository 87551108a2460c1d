#pragma once
// Comparison and search of C strings, with and without ASCII case folding ("A" to "Z" only; every
// other byte compares as it is), and the semi-numeric natural order. Compare functions return a
// negative, zero or positive value.
#include <cstddef>

#include "Runtime/Core/Containers/String.h"

int StrCmp(const char* a, const char* b);
int StrICmp(const char* a, const char* b);
int StrNCmp(const char* a, const char* b, size_t n);
int StrNICmp(const char* a, const char* b, size_t n);

bool StrEquals(const char* a, const char* b);
bool StrIEquals(const char* a, const char* b);
bool StrEquals(core::string_ref a, const char* b);
bool StrIEquals(core::string_ref a, const char* b);

// An empty prefix is a prefix of everything; a non-empty one never of "".
bool BeginsWith(const char* text, const char* prefix);
bool BeginsWithCaseInsensitive(const char* text, const char* prefix);
bool BeginsWith(core::string_ref text, core::string_ref prefix);
bool BeginsWithCaseInsensitive(core::string_ref text, core::string_ref prefix);

// Compare the first or last character only; false for an empty text.
bool BeginsWith(const char* text, char c);
bool BeginsWithCaseInsensitive(const char* text, char c);
bool BeginsWith(const core::string& text, char c);
bool BeginsWithCaseInsensitive(const core::string& text, char c);
bool EndsWith(const char* text, char c);
bool EndsWithCaseInsensitive(const char* text, char c);
bool EndsWith(const core::string& text, char c);
bool EndsWithCaseInsensitive(const core::string& text, char c);

bool EndsWith(const char* text, size_t textLength, const char* suffix, size_t suffixLength);
bool EndsWithCaseInsensitive(const char* text, size_t textLength, const char* suffix, size_t suffixLength);
bool EndsWith(core::string_ref text, core::string_ref suffix);
bool EndsWithCaseInsensitive(core::string_ref text, core::string_ref suffix);

const char* StrStr(const char* text, const char* pattern);
// First match that ends within the first n bytes of text; never reads past text's NUL.
const char* StrNStr(const char* text, const char* pattern, size_t n);
// text for a null or empty pattern, null for an empty text.
const char* StrIStr(const char* text, const char* pattern);

// Natural order: end of text < punctuation and white space < numbers (by value) < letters
// (case-insensitive) and other bytes; "name2" orders before "name10".
int SemiNumericCompare(const char* a, const char* b);
