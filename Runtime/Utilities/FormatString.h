#pragma once
// printf-style formatting into caller buffers and new strings, and ordered substitution of
// C-string arguments ("{0}", "{1}", ...). Strings are returned labelled kMemTempAlloc joined to
// the current allocation root unless noted.
#include <cstdarg>

#include "Runtime/Core/Containers/String.h"

// Formats into buffer and always terminates its last byte; returns the smaller of size and the
// length of the full text (negative when the C library reports an error). A size of 0 or less
// writes nothing and returns 0.
int FormatBuffer(char* buffer, int size, const char* format, ...) __attribute__((format(printf, 3, 4)));
int VFormatBuffer(char* buffer, int size, const char* format, va_list args) __attribute__((format(printf, 3, 0)));

// Length of the formatted text, or -1 when the C library reports an error. args is left unused.
int FormatLength(const char* format, va_list args) __attribute__((format(printf, 1, 0)));

// At most 10,239 characters.
core::string VFormat(const char* format, va_list args) __attribute__((format(printf, 1, 0)));
core::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

// At most 10,240 characters; empty when nothing was formatted.
core::string FormatString(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Replaces "{d}" by the C-string argument d (arguments end with a null pointer, at most 10).
// "{{" and "}}" give "{" and "}"; a placeholder beyond the arguments is kept; "{" followed by a
// non-digit removes everything up to the next "}". Without arguments the format is returned
// unchanged, labelled kMemString.
core::string FormatOrdered(const char* format, ...) __attribute__((sentinel));
