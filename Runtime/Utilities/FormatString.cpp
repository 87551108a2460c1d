#include "Runtime/Utilities/FormatString.h"

#include <cstdio>
#include <cstring>

namespace
{
constexpr int kFormatBufferSize = 10240;
constexpr int kFormatStringBufferSize = 10241;
constexpr int kMaxOrderedArguments = 10;
constexpr size_t kOrderedStackBufferSize = 2000;

struct OrderedArguments
{
    const char* values[kMaxOrderedArguments];
    int count;
};

// Expands an ordered format into out (when not null) and returns the length of the result.
size_t ExpandOrdered(const char* format, const OrderedArguments& arguments, char* out)
{
    size_t length = 0;
    auto emit = [&](const char* text, size_t n)
    {
        if (out != nullptr)
            memcpy(out + length, text, n);
        length += n;
    };
    // Position of the next "}" at or after p, or of the terminator.
    auto closing = [](const char* p)
    {
        const char* brace = strchr(p, '}');
        return brace != nullptr ? brace : p + strlen(p);
    };

    const char* p = format;
    while (*p != '\0')
    {
        if ((p[0] == '{' && p[1] == '{') || (p[0] == '}' && p[1] == '}'))
        {
            emit(p, 1);
            p += 2;
        }
        else if (p[0] == '{' && p[1] >= '0' && p[1] <= '9')
        {
            const int index = p[1] - '0';
            const char* end = closing(p + 1);
            const char* next = *end == '}' ? end + 1 : end;
            if (index < arguments.count)
            {
                const char* value = arguments.values[index];
                emit(value, strlen(value));
            }
            else
                emit(p, size_t(next - p));
            p = next;
        }
        else if (p[0] == '{')
        {
            const char* end = closing(p + 1);
            p = *end == '}' ? end + 1 : end;
        }
        else
        {
            emit(p, 1);
            ++p;
        }
    }
    return length;
}
} // namespace

int VFormatBuffer(char* buffer, int size, const char* format, va_list args)
{
    if (size <= 0)
        return 0;
    const int length = vsnprintf(buffer, size_t(size), format, args);
    buffer[size - 1] = '\0';
    return length < size ? length : size;
}

int FormatBuffer(char* buffer, int size, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const int result = VFormatBuffer(buffer, size, format, args);
    va_end(args);
    return result;
}

int FormatLength(const char* format, va_list args)
{
    va_list copy;
    va_copy(copy, args);
    const int length = vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    return length < 0 ? -1 : length;
}

core::string VFormat(const char* format, va_list args)
{
    char buffer[kFormatBufferSize];
    const int length = vsnprintf(buffer, sizeof(buffer), format, args);
    const size_t count = length < 0 ? 0 : length < kFormatBufferSize ? size_t(length) : kFormatBufferSize - 1;
    return core::string(buffer, count, kMemTempAlloc);
}

core::string Format(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    core::string result = VFormat(format, args);
    va_end(args);
    return result;
}

core::string FormatString(const char* format, ...)
{
    char buffer[kFormatStringBufferSize];
    va_list args;
    va_start(args, format);
    const int length = VFormatBuffer(buffer, kFormatStringBufferSize, format, args);
    va_end(args);
    if (length <= 0)
        return core::string(kMemTempAlloc);
    return core::string(buffer, length < kFormatBufferSize ? size_t(length) : size_t(kFormatBufferSize), kMemTempAlloc);
}

core::string FormatOrdered(const char* format, ...)
{
    OrderedArguments arguments = {{}, 0};
    va_list args;
    va_start(args, format);
    while (arguments.count < kMaxOrderedArguments)
    {
        const char* value = va_arg(args, const char*);
        if (value == nullptr)
            break;
        arguments.values[arguments.count++] = value;
    }
    va_end(args);

    if (arguments.count == 0)
        return core::string(format, kMemString);

    const size_t length = ExpandOrdered(format, arguments, nullptr);
    char stackBuffer[kOrderedStackBufferSize];
    char* buffer =
        length < kOrderedStackBufferSize
            ? stackBuffer
            : static_cast<char*>(malloc_internal(length, 1, kMemTempAlloc, kAllocateOptionNone, __FILE__, __LINE__));
    ExpandOrdered(format, arguments, buffer);
    core::string result(buffer, length, kMemTempAlloc);
    if (buffer != stackBuffer)
        free_alloc_internal(buffer, kMemTempAlloc, __FILE__, __LINE__);
    return result;
}
